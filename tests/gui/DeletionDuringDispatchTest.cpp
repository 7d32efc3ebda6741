// Handlers that delete the control they handle, or its parent, while the toolkit is still
// dispatching the event: every dispatch path (mouse, wheel, cancel, timers, deferred calls, keys,
// menus, dialogs, drag and drop) must come out of it with nothing touched after its deletion and
// with the root's pointers cleared. Run under the asan preset too: that is where a slip shows.

#include <algorithm>
#include <functional>
#include <memory>

#include "GuiFixture.h"
#include "gui/Animator.h"
#include "gui/Button.h"
#include "gui/Dialog.h"
#include "gui/DragManager.h"
#include "gui/DragStage.h"
#include "gui/Knob.h"
#include "gui/MenuItem.h"
#include "gui/PopupMenu.h"
#include "gui/Text.h"
#include "gui/TextEditor.h"
#include "gui/Timer.h"

namespace gui::test {
namespace {

// Hears which of the components linked to it have been destroyed.
class Watch : public Component {
public:
    explicit Watch(UserInterface* ui) : Component(ui) {}
    void watch(Component* c) { link(c); }
    void linkRemoved(Component* c) override { gone.push_back(c); }
    bool isGone(const Component* c) const { return std::find(gone.begin(), gone.end(), c) != gone.end(); }
    std::vector<const Component*> gone;
};

// Runs an action from an event handler (NotifyEvent wants an object and a method).
struct Action {
    std::function<void()> run;
    int calls = 0;
    void fired(void*) {
        ++calls;
        if (run) run();
    }
};

// A control that handles the wheel and runs an action in a chosen phase.
class WheelTaker : public Control {
public:
    using Control::Control;
    int deleteInPhase = -1;
    std::function<void()> action;
    bool wheel(int phase, Point, int, float, float, float, float) override {
        if (phase == deleteInPhase && action) action();
        return true;
    }
};

// A button that owns the menu it opens, as the editor's selectors do.
class MenuButton : public Button {
public:
    explicit MenuButton(UserInterface* ui) : Button(ui), menu_(ui->createPopupMenu()) {
        for (const char* name : {"one", "two"}) menu_->addItem(new MenuItem(name));
    }
    PopupMenu& menu() { return *menu_; }

protected:
    PopupMenu* menuForPress() override { return menu_.get(); }

private:
    std::unique_ptr<PopupMenu> menu_;
};

class DeletionDuringDispatchTest : public GuiFixture {
protected:
    Watch* watch = new Watch(ui.get());
    Action action;
    // The panel holds the control under test; a neighbour beside it shows that input still works.
    Control* panel = nullptr;
    Probe* neighbour = nullptr;

    void SetUp() override {
        panel = new Control(ui.get());
        panel->bounds = Rect{0, 0, 100, 100};
        panel->parent = &root();
        neighbour = probe("neighbour", {150, 0, 200, 40});
        watch->watch(panel);
    }

    // Starts again with a new window (and no double-click pending with the last one).
    void fresh() {
        ui = std::make_unique<WindowInterface>(system, nullptr, Rect{0, 0, 200, 100});
        watch = new Watch(ui.get());
        action = {};
        SetUp();
        system.advance(1000);
    }

    template <typename T>
    T* inPanel(T* control, Rect r) {
        control->bounds = r;
        control->parent = panel;
        watch->watch(control);
        return control;
    }
    // The action deletes the control, or the panel that holds it (which deletes its children).
    void deleteOnAction(Control* control, bool parentToo) {
        action.run = [this, control, parentToo] {
            if (parentToo) {
                Control* p = panel;
                p->deleteAllChildren();
                delete p;
            } else {
                delete control;
            }
        };
    }

    // The deleted controls are gone once the dispatch returned, the root keeps no pointer to
    // them, and the window still works.
    void expectGoneAndRootClean(const Component* control, bool parentToo, const std::string& what) {
        SCOPED_TRACE(what);
        EXPECT_GE(action.calls, 1);
        EXPECT_TRUE(watch->isGone(control));
        if (parentToo) {
            EXPECT_TRUE(watch->isGone(panel));
        }
        EXPECT_EQ(ui->releasedCount(), 0u);
        for (const Control* c : {root().captureControl(), root().hoverTarget(), root().focusChild()})
            EXPECT_TRUE(c == nullptr || c == &root() || c == neighbour || (!parentToo && c == panel));
        EXPECT_EQ(root().eventTarget(), &root());
        takeLog();
        window().moveMouse(160, 10);
        window().click(160, 10);
        EXPECT_EQ(takeLog(), (Log{"neighbour:enter", "neighbour:down0@10,10", "neighbour:up0@10,10",
                                  "neighbour:click"}));
    }
};

TEST_F(DeletionDuringDispatchTest, MouseHandlersMayDeleteTheirControlOrItsParent) {
    struct Case {
        const char* name;
        NotifyEvent Control::*event;
        std::function<void(native::HeadlessWindow&)> gesture;
    };
    auto click = [](native::HeadlessWindow& w) {
        w.moveMouse(20, 15);
        w.click(20, 15);
    };
    const Case cases[] = {
        {"down", &Control::mouseDownEvent, click},
        {"up", &Control::mouseUpEvent, click},
        {"click", &Control::clickEvent, click},
        {"right click", &Control::rightClickEvent,
         [](native::HeadlessWindow& w) {
             w.moveMouse(20, 15);
             w.click(20, 15, 0, native::RightButton);
         }},
        {"double click", &Control::doubleClickEvent,
         [](native::HeadlessWindow& w) {
             w.moveMouse(20, 15);
             w.click(20, 15);
             w.click(20, 15);
         }},
        {"enter", &Control::mouseEnterEvent, [](native::HeadlessWindow& w) { w.moveMouse(20, 15); }},
        {"exit", &Control::mouseExitEvent,
         [](native::HeadlessWindow& w) {
             w.moveMouse(20, 15);
             w.moveMouse(60, 60);
         }},
        {"hover", &Control::hoverChangedEvent, [](native::HeadlessWindow& w) { w.moveMouse(20, 15); }},
        {"up after the capture was lost", &Control::mouseUpEvent,
         [](native::HeadlessWindow& w) {
             w.moveMouse(20, 15);
             w.pressButton(0, 20, 15);
             w.loseCapture();
         }},
        {"up released elsewhere", &Control::mouseUpEvent,
         [](native::HeadlessWindow& w) {
             w.moveMouse(20, 15);
             w.pressButton(0, 20, 15);
             w.moveMouse(90, 90, native::ButtonLeft);
             w.releaseButton(0, 90, 90);
         }},
    };
    for (const Case& c : cases) {
        for (bool parentToo : {false, true}) {
            fresh();
            // A button: its own mouse-up goes on after the click it reports.
            Button* button = inPanel(new Button(ui.get()), {10, 10, 40, 30});
            button->toggles = true;
            (button->*c.event).addHandler(&action, &Action::fired);
            deleteOnAction(button, parentToo);
            c.gesture(window());
            expectGoneAndRootClean(button, parentToo,
                                   std::string(c.name) + (parentToo ? ", parent" : ", self"));
        }
    }
}

TEST_F(DeletionDuringDispatchTest, ValueEditsByDragAndWheelMayDeleteTheirControlOrItsParent) {
    struct Case {
        const char* name;
        NotifyEvent ValueControl::*event;
        bool wheel;
    };
    const Case cases[] = {
        {"drag begins", &ValueControl::editBeganEvent, false},
        {"drag ends", &ValueControl::editEndedEvent, false},
        {"wheel begins", &ValueControl::editBeganEvent, true},
        {"wheel changes", &ValueControl::valueChangedEvent, true},
        {"wheel ends", &ValueControl::editEndedEvent, true},
    };
    for (const Case& c : cases) {
        for (bool parentToo : {false, true}) {
            fresh();
            Knob* knob = inPanel(new Knob(ui.get()), {10, 10, 50, 50});
            knob->maximum = 100;
            knob->value = 50;
            (knob->*c.event).addHandler(&action, &Action::fired);
            deleteOnAction(knob, parentToo);
            window().moveMouse(30, 30);
            if (c.wheel) {
                window().turnWheel(1, 30, 30);
                window().turnWheel(1, 30, 30);
                system.advance(600);  // the gesture ends
            } else {
                window().pressButton(0, 30, 30);
                for (int y = 25; y > -100; y -= 5) {
                    system.advance(20);
                    window().moveMouse(30, y, native::ButtonLeft);
                }
                window().releaseButton(0, 30, -100);
            }
            expectGoneAndRootClean(knob, parentToo,
                                   std::string(c.name) + (parentToo ? ", parent" : ", self"));
        }
    }
}

TEST_F(DeletionDuringDispatchTest, AWheelHandlerMayDeleteItselfOrItsParentInEveryPhase) {
    for (int phase : {Control::WheelBegin, Control::WheelChange, Control::WheelEnd}) {
        for (bool parentToo : {false, true}) {
            fresh();
            auto* taker = inPanel(new WheelTaker(ui.get()), {10, 10, 50, 50});
            deleteOnAction(taker, parentToo);
            taker->deleteInPhase = phase;
            taker->action = [this] { action.fired(nullptr); };
            window().moveMouse(30, 30);
            window().turnWheel(1, 30, 30);
            // With the wheel capture taken, moving away ends it; then the gesture times out.
            window().moveMouse(90, 90);
            system.advance(600);
            expectGoneAndRootClean(taker, parentToo,
                                   "phase " + std::to_string(phase) + (parentToo ? ", parent" : ", self"));
        }
    }
}

TEST_F(DeletionDuringDispatchTest, TimerTicksMayDeleteTheTimerItsOwnerOrAnotherDueTimer) {
    // The owner is a control that deletes its timer with itself.
    struct Owner : Control {
        Owner(UserInterface* ui) : Control(ui), timer(ui->createTimer()) {}
        ~Owner() override { delete timer; }
        Timer* timer;
    };
    auto* owner = inPanel(new Owner(ui.get()), {10, 10, 20, 20});
    Timer* own = owner->timer;
    Timer* alone = ui->createTimer();
    Timer* later = ui->createTimer();
    watch->watch(own);
    watch->watch(alone);
    watch->watch(later);
    Action ownerTick{[&] { delete owner; }};
    Action aloneTick{[&] {
        delete alone;
        delete later;  // due in the same run of the clock: it never ticks
    }};
    Action laterTick;
    own->firedEvent.addHandler(&ownerTick, &Action::fired);
    alone->firedEvent.setOwnerHandler(&aloneTick, &Action::fired);
    later->firedEvent.addHandler(&laterTick, &Action::fired);
    for (Timer* t : {own, alone, later}) {
        t->interval = 100;
        t->running = true;
    }
    system.advance(1000);
    EXPECT_EQ(ownerTick.calls, 1);
    EXPECT_EQ(aloneTick.calls, 1);
    EXPECT_EQ(laterTick.calls, 0);
    for (const Component* c : {static_cast<const Component*>(owner), static_cast<const Component*>(own),
                               static_cast<const Component*>(alone), static_cast<const Component*>(later)})
        EXPECT_TRUE(watch->isGone(c));
    EXPECT_EQ(ui->releasedCount(), 0u);
}

TEST_F(DeletionDuringDispatchTest, DeferredCallsMayDeleteTheirComponentItsParentOrAnotherWithACallPending) {
    struct Deferred : Control {
        using Control::Control;
        std::function<void()> onCall;
        int calls = 0;
        void deferredCall(int, int) override {
            ++calls;
            if (onCall) onCall();
        }
    };
    auto* self = inPanel(new Deferred(ui.get()), {0, 0, 10, 10});
    auto* other = inPanel(new Deferred(ui.get()), {10, 0, 20, 10});
    auto* inner = new Deferred(ui.get());
    inner->parent = other;
    watch->watch(inner);
    self->onCall = [&] {
        delete self;
        delete other;  // its own call, queued behind, is dropped; so is its child's
    };
    ui->postDeferred(self, 0, 0);
    ui->postDeferred(other, 0, 0);
    ui->postDeferred(inner, 0, 0);
    auto* child = new Deferred(ui.get());
    child->parent = panel;
    Control* p = panel;
    child->onCall = [&] {
        delete p;  // the second call deletes it again while it waits: nothing happens
    };
    watch->watch(child);
    ui->postDeferred(child, 0, 0);
    ui->postDeferred(child, 0, 0);
    system.advance(100);
    EXPECT_TRUE(watch->isGone(self));
    EXPECT_TRUE(watch->isGone(other));
    EXPECT_TRUE(watch->isGone(p));
    EXPECT_FALSE(watch->isGone(child));  // left without a parent, not deleted
    EXPECT_EQ(child->calls, 2);
    EXPECT_EQ(child->parent.get(), nullptr);
    EXPECT_EQ(ui->pendingDeferredCalls(), 0u);
    EXPECT_EQ(ui->releasedCount(), 0u);
}

TEST_F(DeletionDuringDispatchTest, KeysMayDeleteTheEditorOrTheControlItEditsFor) {
    // The control owns its editor and deletes it with itself.
    struct Field : Control {
        explicit Field(UserInterface* ui) : Control(ui), editor(ui->createTextEditor()) {}
        ~Field() override { delete editor; }
        TextEditor* editor;
    };
    for (int way = 0; way < 3; ++way) {
        Field* field = inPanel(new Field(ui.get()), {10, 10, 60, 30});
        TextEditor* editor = field->editor;
        watch->watch(editor);
        Action committed{[&, way] {
            if (way == 0) {
                delete field;
            } else if (way == 1) {
                delete panel;  // the field goes later, on its own
                delete field;
            } else {
                field->editor = nullptr;
                delete editor;
            }
        }};
        editor->committedEvent.addHandler(&committed, &Action::fired);
        editor->rectangle = Rect{10, 10, 60, 30};
        editor->beginEditing();
        ASSERT_NE(system.editField(), nullptr);
        system.editField()->type("new");
        system.editField()->pressKey(TextEditor::KeyEnter);
        system.advance(100);
        SCOPED_TRACE(way);
        EXPECT_EQ(committed.calls, 1);
        EXPECT_TRUE(watch->isGone(editor));
        EXPECT_EQ(system.editField(), nullptr);
        if (way != 2) {
            EXPECT_TRUE(watch->isGone(field));
        }
        if (way == 1) {
            panel = new Control(ui.get());
            panel->bounds = Rect{0, 0, 100, 100};
            panel->parent = &root();
        }
        if (way == 2) delete field;
        EXPECT_EQ(ui->releasedCount(), 0u);
    }

    // A click outside the field commits too; its handler deletes the editor.
    TextEditor* editor = ui->createTextEditor();
    watch->watch(editor);
    Action committed{[&] { delete editor; }};
    editor->committedEvent.addHandler(&committed, &Action::fired);
    editor->beginEditing();
    Control* catcher = editor->clickCatcher();
    ASSERT_NE(catcher, nullptr);
    watch->watch(catcher);
    window().moveMouse(120, 80);
    window().click(120, 80);
    system.advance(100);
    action.calls = committed.calls;
    EXPECT_EQ(committed.calls, 1);
    EXPECT_TRUE(watch->isGone(editor));
    EXPECT_TRUE(watch->isGone(catcher));
    expectGoneAndRootClean(editor, false, "catcher");
}

TEST_F(DeletionDuringDispatchTest, MenuAnswersMayDeleteTheButtonThatOpenedTheMenu) {
    for (int way = 0; way < 4; ++way) {
        fresh();
        auto* button = inPanel(new MenuButton(ui.get()), {10, 10, 60, 30});
        const bool parentToo = way % 2 == 1;
        deleteOnAction(button, parentToo);
        if (way < 2) {
            button->menu().itemAt(1)->chosenEvent.addHandler(&action, &Action::fired);
            system.scriptMenuChoice("two");
        } else {
            button->menu().openingEvent.addHandler(&action, &Action::fired);
        }
        window().moveMouse(20, 15);
        window().click(20, 15);
        expectGoneAndRootClean(
            button, parentToo,
            std::string(way < 2 ? "chosen" : "opening") + (parentToo ? ", parent" : ", self"));
    }
}

TEST_F(DeletionDuringDispatchTest, ADialogsButtonMayAskThenDeleteTheDialog) {
    auto* dialog = new Dialog(ui.get());
    watch->watch(dialog);
    auto* ok = new Button(ui.get());
    ok->bounds = Rect{10, 10, 60, 30};
    ok->parent = dialog;
    watch->watch(ok);
    Action confirm{[&] {
        if (ui->showMessage("Really?", 3) == 0) delete dialog;
    }};
    ok->clickEvent.addHandler(&confirm, &Action::fired);
    system.scriptMessageBox(native::ResultCancel);
    window().moveMouse(20, 15);
    window().click(20, 15);
    EXPECT_FALSE(watch->isGone(dialog));
    system.advance(1000);  // no double-click
    system.scriptMessageBox(native::ResultOk);
    window().click(20, 15);
    EXPECT_EQ(confirm.calls, 2);
    EXPECT_TRUE(watch->isGone(dialog));
    EXPECT_TRUE(watch->isGone(ok));
    action.calls = 1;
    expectGoneAndRootClean(dialog, false, "dialog");
}

class DragDeletionTest : public DeletionDuringDispatchTest {
protected:
    Animator animator{ui.get()};
    DragManager manager;

    // A target that runs an action when told a drag state.
    struct Target : Button {
        using Button::Button;
        int deleteOnState = -1;
        std::function<void()> onState;
        std::vector<int> states;
        void dragStateChanged(int state) override {
            states.push_back(state);
            if (state == deleteOnState && onState) onState();
        }
    };
    struct Stage : DragStage {
        using DragStage::DragStage;
        std::function<void()> onDrop;
        bool targetEvent(int kind, Point p, int flags) override {
            if (kind == TargetDrop) {
                if (onDrop) onDrop();
                return true;
            }
            return DragStage::targetEvent(kind, p, flags);
        }
    };
    struct Editor : DragManager::Listener {
        DragDeletionTest* test;
        Stage* last = nullptr;
        DragStage* createDragStage(Control*) override {
            last = new Stage(test->ui.get(), test->manager.targets(), test->manager.dragFlag());
            last->animator = &test->animator;
            test->watch->watch(last);
            return last;
        }
    } editor;

    Probe* source = nullptr;
    Target* first = nullptr;
    Target* second = nullptr;

    void SetUp() override {
        DeletionDuringDispatchTest::SetUp();
        animator.enabled = true;
        source = inPanel(new Probe(ui.get(), "source", &log), {0, 0, 20, 20});
        first = inPanel(new Target(ui.get()), {30, 0, 60, 40});
        second = inPanel(new Target(ui.get()), {60, 50, 90, 90});
        manager.addDragItem(first, false, false);
        manager.addDragItem(second, false, false);
        editor.test = this;
        manager.setListener(&editor);
        // The source starts the drag from its press.
        source->mouseDownEvent.addHandler(this, &DragDeletionTest::startDrag);
    }
    void startDrag(void*) { manager.startDrag(source, std::make_unique<DragObject>(), 0); }
    void forget(Control* c) {
        // What the editor does when a target goes: it is no drop target any more.
        manager.removeDragItem(c);
    }
};

TEST_F(DragDeletionTest, SourceAndTargetsMayGoAtEveryStageOfADrag) {
    // Started: the first target deletes the source (whose press is being ended) and itself.
    first->deleteOnState = Control::DragStarted;
    first->onState = [this] {
        forget(first);
        delete source;
        delete first;
    };
    // Dwelled on: the second target deletes itself.
    second->deleteOnState = Control::DragDwelled;
    second->onState = [this] {
        forget(second);
        delete second;
    };
    Target* gone[] = {first, second};
    Control* src = source;
    window().moveMouse(10, 10);
    window().pressButton(0, 10, 10);
    ASSERT_NE(editor.last, nullptr);
    Stage* stage = editor.last;
    EXPECT_TRUE(watch->isGone(src));
    EXPECT_TRUE(watch->isGone(gone[0]));
    EXPECT_EQ(stage->source(), nullptr);
    window().moveMouse(70, 70, native::ButtonLeft);
    EXPECT_EQ(stage->hoveredTarget(), 1);
    system.advance(500);
    EXPECT_TRUE(watch->isGone(gone[1]));
    window().moveMouse(75, 75, native::ButtonLeft);
    window().releaseButton(0, 75, 75);
    EXPECT_EQ(stage->finished(), DragStage::Dropped);
    system.advance(500);  // the stage deletes itself
    EXPECT_TRUE(watch->isGone(stage));
    action.calls = 1;
    expectGoneAndRootClean(src, false, "drag");
}

TEST_F(DragDeletionTest, ADropMayDeleteTheTargetTheSourceAndTheirParent) {
    window().moveMouse(10, 10);
    window().pressButton(0, 10, 10);
    Stage* stage = editor.last;
    ASSERT_NE(stage, nullptr);
    stage->onDrop = [this] {
        forget(first);
        forget(second);
        action.fired(nullptr);
        delete panel;  // with the source and both targets
    };
    window().moveMouse(40, 10, native::ButtonLeft);
    EXPECT_EQ(stage->hoveredTarget(), 0);
    window().releaseButton(0, 40, 10);
    EXPECT_EQ(stage->finished(), DragStage::Dropped);
    // The panel is gone; its children only left it, and hear the end of the drag.
    EXPECT_EQ(first->states,
              (std::vector<int>{Control::DragStarted, Control::DragEntered, Control::DragEnded}));
    Control* children[] = {source, first, second};
    for (Control* c : children) EXPECT_EQ(c->parent.get(), nullptr);
    system.advance(500);
    EXPECT_TRUE(watch->isGone(stage));
    for (Control* c : children) delete c;
    for (Control* c : children) EXPECT_TRUE(watch->isGone(c));
    expectGoneAndRootClean(first, true, "drop");
}

TEST_F(DeletionDuringDispatchTest, DeletedControlsLeaveTheTreeAtOnceAndAreDestroyedWhenTheDispatchReturns) {
    Probe* row = inPanel(new Probe(ui.get(), "row", &log), {10, 10, 40, 30});
    Button* remove = new Button(ui.get());
    remove->bounds = Rect{0, 0, 10, 10};
    remove->parent = row;
    watch->watch(remove);
    std::vector<Control*> childrenSeen;
    size_t waiting = 0;
    Action removeRow{[&] {
        row->deleteAllChildren();
        delete row;
        // Still whole (the click that deleted it is still being dispatched) but out of the tree.
        childrenSeen = panel->children();
        waiting = ui->releasedCount();
        EXPECT_FALSE(watch->isGone(row));
        EXPECT_TRUE(row->isReleased());
        delete row;  // a second delete meanwhile changes nothing
    }};
    remove->clickEvent.addHandler(&removeRow, &Action::fired);
    window().moveMouse(15, 15);
    window().click(15, 15);
    EXPECT_EQ(removeRow.calls, 1);
    EXPECT_TRUE(childrenSeen.empty());
    EXPECT_EQ(waiting, 2u);
    EXPECT_TRUE(watch->isGone(row));
    EXPECT_TRUE(watch->isGone(remove));
    EXPECT_EQ(ui->releasedCount(), 0u);

    // Outside a dispatch a delete destroys at once.
    Probe* other = inPanel(new Probe(ui.get(), "other", &log), {10, 10, 40, 30});
    delete other;
    EXPECT_TRUE(watch->isGone(other));
}

}  // namespace
}  // namespace gui::test
