#pragma once

#include <new>
#include <vector>

#include "core/Property.h"

namespace gui {

class UserInterface;

// Base of every toolkit object that belongs to one user interface. Construction registers the
// component with its user interface; destruction dissolves its links (telling each linked
// component) and unregisters it, which also discards deferred calls addressed to it. UI thread.
//
// Deleting a component (with delete, directly or through a smart pointer) first calls its
// released() while it is still whole: a control leaves its parent and gives up the capture there,
// a timer stops ticking. While the user interface dispatches an event (a mouse or wheel event, a
// key, a timer tick, the event queue with its deferred calls, a chosen menu item), the destructor
// itself runs when the outermost dispatch returns, so that no handler, no control further up the
// call chain and no event still firing ever finds the object gone under it. Deleting it again
// meanwhile does nothing. Outside a dispatch, and while the user interface is torn down, a deleted
// component is destroyed at once.
class Component : public PropertyOwner {
public:
    explicit Component(UserInterface* ui);
    ~Component() override;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    static void operator delete(Component* component, std::destroying_delete_t);

    void propertyChanged(AbstractProperty*) override {}
    // Delivered on the UI thread for a call posted with UserInterface::postDeferred.
    virtual void deferredCall(int code, int value);
    // The linked component is going away.
    virtual void linkRemoved(Component* component);

    UserInterface* userInterface() const { return ui_; }

    // Links the two components so that either one's destruction tells the other.
    void link(Component* other);
    const std::vector<Component*>& links() const { return links_; }

    // Deleted, and waiting for the dispatch that deleted it to return.
    bool isReleased() const { return released_; }

protected:
    // The component was deleted; it is still whole here (see above). Overrides call the base.
    virtual void released() {}

private:
    friend class UserInterface;
    // Runs the destructor and frees the memory.
    static void destroy(Component* component);

    UserInterface* ui_;
    std::vector<Component*> links_;
    bool released_ = false;
};

}  // namespace gui
