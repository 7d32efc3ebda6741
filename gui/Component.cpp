#include "gui/Component.h"

#include <algorithm>

#include "gui/UserInterface.h"

namespace gui {

Component::Component(UserInterface* ui) : ui_(ui) {
    if (ui_) ui_->registerComponent(this);
}

Component::~Component() {
    while (!links_.empty()) {
        Component* linked = links_.back();
        links_.pop_back();
        auto& theirs = linked->links_;
        if (auto it = std::find(theirs.begin(), theirs.end(), this); it != theirs.end()) theirs.erase(it);
        linked->linkRemoved(this);
    }
    if (ui_) ui_->unregisterComponent(this);
}

void Component::operator delete(Component* component, std::destroying_delete_t) {
    if (!component) return;
    UserInterface* ui = component->ui_;
    if (component->released_) {
        // Deleted again. While its first deletion is still under way, or while its destruction
        // waits for a dispatch to return, there is nothing more to do; once no dispatch runs (the
        // dispatch's end, or the user interface going), it goes now.
        if (ui && !ui->defersDestruction() && ui->takeReleased(component)) destroy(component);
        return;
    }
    component->released_ = true;
    component->released();
    if (ui && ui->defersDestruction()) {
        ui->keepReleased(component);
        return;
    }
    destroy(component);
}

void Component::destroy(Component* component) {
    void* block = dynamic_cast<void*>(component);
    component->~Component();
    ::operator delete(block);
}

void Component::deferredCall(int, int) {}

void Component::linkRemoved(Component*) {}

void Component::link(Component* other) {
    if (!other || other == this) return;
    links_.push_back(other);
    other->links_.push_back(this);
}

}  // namespace gui
