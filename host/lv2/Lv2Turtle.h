#pragma once

#include <string>
#include <vector>

#include "framework/GenericPlugin.h"

// Writes the Turtle description of the plug-in's LV2 bundle from the plug-in's own parameter list,
// so the description can never drift from the code. Build time.
namespace lv2turtle {

extern const char* const kPluginUri;
extern const char* const kUiUri;

// The key a value of the plug-in's saved state is stored under ("preset", "presetName").
std::string stateKey(const std::string& name);

// Bytes as Turtle's xsd:base64Binary, as hosts store chunks of state.
std::string base64(const std::string& bytes);

// The port symbol of a parameter name, and of every parameter: the plug-in's shared symbols
// (ParameterSymbols), which the port symbols must stay equal to.
std::string symbolFor(const std::string& name);
std::vector<std::string> parameterSymbols(GenericPlugin& plugin);

// A factory preset as hosts list it: its label and the plug-in's parameter values after loading it.
struct Preset {
    std::string label;          // "Category/Name", or "Name" at the top of the preset folder
    std::vector<float> values;  // plain value of every parameter, in parameter order
    std::string category;       // the preset folder's subfolder holding it; empty at the top
    std::string description;    // one line saying what it sounds like; may be empty
};

// With a UI binary, the bundle also declares the editor as the plug-in's X11 UI.
std::string manifest(const std::string& binary, const std::vector<Preset>& presets = {},
                     const std::string& uiBinary = {});
// Each control's lv2:default is its parameter's value in the plug-in as given, which a new instance
// has loaded its default preset into: hosts write the defaults into a new instance, and that must
// leave it as its default preset made it.
std::string pluginDescription(GenericPlugin& plugin);
// The presets as LV2 presets of the bundle: one port value per parameter, in the port's units, and
// beside them the state the plug-in restores (the preset's bytes, its name, unmodified), so a host
// that restores presets through the state interface names the preset in the editor.
std::string presetDescriptions(GenericPlugin& plugin, const std::vector<Preset>& presets);
// The preset's name: its label without the category.
std::string presetName(const Preset& preset);
std::string presetUri(const Preset& preset);
// The bank hosts group a category's presets under.
std::string bankUri(const std::string& category);

}  // namespace lv2turtle
