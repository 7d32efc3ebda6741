#include "interface/LorimaneEditor.h"

#include "gui/RootControl.h"
#include "interface/LorimaneInterface.h"

void EditorDeleter::operator()(GenericPluginInterface* editor) const {
    if (!editor) return;
    gui::RootMessageScope scope(editor->userInterface().getRootControl());
    delete editor;
}

EditorPointer createLorimaneEditor(GenericPlugin& plugin, gui::UserInterface& ui, EditorHost& host) {
    gui::RootMessageScope scope(ui.getRootControl());
    return EditorPointer(new LorimaneInterface(plugin, ui, host));
}
