/*
 * Runs an in-place text edit on the UI thread. beginEditing starts the platform edit and, for a
 * modal editor, lays a click catcher over the whole root control. Enter, or a click on the
 * catcher, commits the read text into text_, and endEditing tears the edit down. Catchers are
 * detached at once but deleted later through a deferred call, and they wait in retired_ until
 * then.
 */
#include "gui/TextEditor.h"

#include <algorithm>

#include "gui/Control.h"
#include "gui/RootControl.h"
#include "gui/Text.h"
#include "gui/UserInterface.h"

namespace gui {

TextEditor::TextEditor(UserInterface* ui) : Component(ui), text_(ui->createText()) {}

TextEditor::~TextEditor() {
    UserInterface* ui = userInterface();
    const bool destroying = ui && ui->isDestroying();
    // While the user interface goes, it deletes the catchers itself.
    if (!destroying) {
        // retired_ holds detached catchers whose deferred deletion has not run yet.
        delete clickCatcher_;
        for (Control* c : retired_) delete c;
    }
}

void TextEditor::beginEditing() {
    UserInterface* ui = userInterface();
    if (editing_ || !ui || !ui->isUiThread()) return;
    if (modal) {
        if (RootControl* root = ui->getRootControl()) {
            clickCatcher_ = new Control(ui);
            clickCatcher_->bounds = root->localRect();
            clickCatcher_->parent = root;
            clickCatcher_->clickEvent.addHandler(this, &TextEditor::catcherClicked);
            // Linking makes linkRemoved clear clickCatcher_ if the catcher is deleted elsewhere.
            link(clickCatcher_);
        }
    }
    // Reset so the Enter path can tell whether this edit's commit left committed set.
    committed = false;
    editing_ = true;
    beginPlatformEdit();
}

void TextEditor::endEditing() {
    UserInterface* ui = userInterface();
    if (!editing_ || !ui || !ui->isUiThread()) return;
    endPlatformEdit();
    retireCatcher();
    editing_ = false;
    if (!ui->isDestroying()) endedEvent.fire(this);
}

void TextEditor::retireCatcher() {
    if (!clickCatcher_) return;
    Control* c = clickCatcher_;
    clickCatcher_ = nullptr;
    // The catcher is detached now but deleted later, because this can run inside the catcher's own
    // click handler (catcherClicked → endEditing), and deleting the control whose event is firing
    // would pull it out from under that dispatch.
    c->parent = nullptr;
    retired_.push_back(c);
    userInterface()->postDeferred(this, RetireCode, 0);
}

void TextEditor::commit() {
    text_->text = readText();
    committed = true;
    committedEvent.fire(this);
}

bool TextEditor::keyPressed(int key, int flags) {
    if (!editing_) return false;
    // The handlers of a commit may delete the editor, or the control it edits for.
    const UserInterface::DispatchScope scope(userInterface());
    switch (key) {
        case KeyEnter:
            if (text_->wrapMode == 2) return false;
            commit();
            if (isReleased()) return true;
            // The edit ends only if committed is still true after the committed handlers ran, and
            // the end is deferred until this key's dispatch returns.
            if (modal && committed) userInterface()->postDeferred(this, EndEditCode, 0);
            return true;
        case KeyEscape:
            if (!modal) return false;
            endEditing();
            return true;
        case KeyA:
            if (!(flags & 4)) return false;
            selectAll();
            return true;
        default:
            return false;
    }
}

void TextEditor::deferredCall(int code, int) {
    if (code == EndEditCode) endEditing();
    if (code == RetireCode) {
        std::vector<Control*> done;
        // Swapping first leaves retired_ empty, so the erase in linkRemoved during each delete
        // cannot disturb this loop.
        done.swap(retired_);
        for (Control* c : done) delete c;
    }
}

void TextEditor::linkRemoved(Component* component) {
    if (component == clickCatcher_) clickCatcher_ = nullptr;
    // Keeps a catcher deleted elsewhere from being deleted again by the destructor or by
    // RetireCode.
    std::erase(retired_, component);
}

void TextEditor::catcherClicked(void*) {
    commit();
    // A committed handler that deleted the editor ended the edit with it.
    if (!isReleased()) endEditing();
}

}  // namespace gui
