#include "interface/LorimaneEditor.h"

#include "framework/GenericPlugin.h"
#include "gui/RootControl.h"
#include "interface/LorimaneInterface.h"
#include "persistence/PersistenceGlobals.h"

void EditorDeleter::operator()(GenericPluginInterface* editor) const {
    if (!editor) return;
    gui::RootMessageScope scope(editor->userInterface().getRootControl());
    delete editor;
}

EditorPointer createLorimaneEditor(GenericPlugin& plugin, gui::UserInterface& ui, EditorHost& host) {
    gui::RootMessageScope scope(ui.getRootControl());
    return EditorPointer(new LorimaneInterface(plugin, ui, host));
}

int editorGraphicsMode() {
    if (PersistenceGlobals* globals = PersistenceGlobals::instance()) return globals->settingsState().graphicsMode;
    GenericPlugin::SharedSettings* shared = GenericPlugin::sharedSettings();
    return shared ? shared->graphicsAcceleration.get() : 1;
}
