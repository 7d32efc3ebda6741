#include "interface/LorimaneEditor.h"

#include "framework/GenericPlugin.h"
#include "gui/RootControl.h"
#include "interface/LorimaneInterface.h"
#include "persistence/PersistenceGlobals.h"

void EditorDeleter::operator()(GenericPluginInterface* editor) const {
    if (!editor) return;
    gui::RootMessageScope scope(editor->userInterface().getRootControl());
    // No notification reaches an editor that is being taken apart: unregistering waits for one in
    // flight.
    editor->plugin().setListener(nullptr);
    delete editor;
}

EditorPointer createLorimaneEditor(GenericPlugin& plugin, gui::UserInterface& ui, EditorHost& host) {
    gui::RootMessageScope scope(ui.getRootControl());
    EditorPointer editor(new LorimaneInterface(plugin, ui, host));
    // Only a whole editor hears of the plug-in's changes, which may come from any thread.
    plugin.setListener(editor.get());
    return editor;
}

int editorGraphicsMode() {
    if (PersistenceGlobals* globals = PersistenceGlobals::instance()) return globals->settingsState().graphicsMode;
    GenericPlugin::SharedSettings* shared = GenericPlugin::sharedSettings();
    return shared ? shared->graphicsAcceleration.get() : 1;
}
