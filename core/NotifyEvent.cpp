#include "core/NotifyEvent.h"

#include <algorithm>

void NotifyEvent::removeHandlers(const void* object) {
    std::erase_if(handlers_, [object](const std::unique_ptr<Handler>& h) { return h->refersTo(object); });
}

NotifyEvent::~NotifyEvent() {
    if (alive_) *alive_ = false;
}

void NotifyEvent::fire(void* sender) const {
    bool alive = true;
    bool* const outer = alive_;
    alive_ = &alive;
    // After each call the event may be gone: then nothing of it is touched again, and the fire
    // this one runs inside learns it too.
    auto survived = [&] {
        if (alive) return true;
        if (outer) *outer = false;
        return false;
    };
    if (owner_) {
        owner_->call(sender);
        if (!survived()) return;
    }
    // A handler may remove handlers while we walk, so re-check the bound on every step.
    for (size_t i = handlers_.size(); i > 0; --i) {
        if (i > handlers_.size()) continue;
        handlers_[i - 1]->call(sender);
        if (!survived()) return;
    }
    alive_ = outer;
}
