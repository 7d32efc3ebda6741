#pragma once

#include <memory>

class EditorHost;
class GenericPlugin;
class GenericPluginInterface;
namespace gui {
class UserInterface;
}

// Deletes an editor under its window's lock: a render thread drawing the window never meets a
// control that is going away.
struct EditorDeleter {
    void operator()(GenericPluginInterface* editor) const;
};
using EditorPointer = std::unique_ptr<GenericPluginInterface, EditorDeleter>;

// The product's editor over a plug-in instance, built into the root control of the user
// interface at the plug-in's editor size, under the window's lock. Destroy it before the user
// interface. [ui]
EditorPointer createLorimaneEditor(GenericPlugin& plugin, gui::UserInterface& ui, EditorHost& host);

// The graphics mode editors open with: the process-wide "GraphicsAcceleration" setting, where a
// maker-wide override wins over the user's; 0 draws in software. [ui]
int editorGraphicsMode();
