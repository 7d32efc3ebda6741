/*
 * Base of the strip's sections: a fixed-height opaque control at a given left edge that paints its
 * slice of a shared background. It also makes the section's child controls from editor coordinates
 * of the unscrolled strip. bind both connects a control to a parameter through the editor and
 * records the pair, and the destructor uses the record to unbind every control before deleting the
 * children. value reads a parameter through the editor and falls back to 0 for an index it cannot
 * find. The add helpers all convert positions with local(), parent the new control to the section
 * and return it.
 */
#include "interface/delay/StripSection.h"

#include "framework/AbstractPluginParameter.h"
#include "gui/Bitmap.h"
#include "gui/Canvas.h"
#include "gui/Image.h"
#include "gui/Knob.h"
#include "gui/Label.h"
#include "gui/SelectButton.h"
#include "gui/ToggleButton.h"
#include "gui/UserInterface.h"
#include "interface/ParameterEditor.h"
#include "interface/delay/SectionPresetButton.h"
#include "interface/delay/StyleTable.h"
#include "interface/sources/LorimaneSourceInterface.h"
#include "interface/sources/SourceArt.h"
#include "product/LorimaneProductPlugin.h"

namespace {

// Captions are small: lighter than the dim ink of icons, so that they read on the strip's slate.
constexpr gui::Rgba kCaptionInk{200, 205, 212, 255};

}  // namespace

StripSection::StripSection(gui::UserInterface* ui, ParameterEditor& editor, LorimaneProductPlugin& plugin,
                           const StyleTable& styles, int left, int width)
    : gui::Control(ui), editor_(editor), plugin_(plugin), styles_(styles), left_(left) {
    // Every section is 262 high; opaque holds because paint covers the whole rectangle.
    setSize(width, 262);
    opaque = true;
}

StripSection::~StripSection() {
    // The editor deletes its sections before it goes; when the user interface is torn down there is
    // nobody left to unbind from.
    if (isUiDestroying()) return;
    // Unbinds before deleteAllChildren so the editor holds no bindings to controls about to be
    // deleted.
    for (auto& [index, control] : bindings_) editor_.unbindControl(index, control);
    deleteAllChildren();
}

void StripSection::setBackground(const gui::Bitmap* background) {
    background_ = background;
    // Redraws with the new background at once.
    invalidateAll();
}

void StripSection::paint(gui::Canvas& canvas) {
    // Reads the shared picture from x = left_, so the output section, for example, draws from x
    // 520 on.
    if (background_)
        canvas.drawBitmap(*background_, localRect(), {left_, 0});
    else
        canvas.fillRect(localRect(), SourceArt::kPanel);
}

void StripSection::bind(int parameter, gui::ValueControl* control) {
    editor_.bindControl(parameter, control);
    // Recorded so the destructor can unbind this control.
    bindings_.emplace_back(parameter, control);
}

float StripSection::value(int parameter) const {
    const AbstractPluginParameter* p = editor_.parameter(parameter);
    // An unknown index gives 0, which parameterChanged handlers read as off or the first choice.
    return p ? p->value() : 0.0f;
}

gui::Knob* StripSection::addKnob(int x, int y, int knobStyle, int parameter) {
    auto* knob = new gui::Knob(userInterface(), styles_.knob(knobStyle));
    knob->setPosition(local(x, y));
    knob->parent = this;
    bind(parameter, knob);
    return knob;
}

gui::ToggleButton* StripSection::addToggle(int x, int y, int buttonStyle, int parameter, int width) {
    const gui::Button::Style* style = styles_.button(buttonStyle);
    auto* button = new gui::ToggleButton(userInterface(), style);
    const gui::Point at = local(x, y);
    // A width of 0 or less takes the style's own width.
    button->setBounds(at.x, at.y, width > 0 ? width : style->width, style->height);
    button->parent = this;
    bind(parameter, button);
    return button;
}

gui::SelectButton* StripSection::addSelect(int x, int y, int buttonStyle, int width, int parameter) {
    const gui::Button::Style* style = styles_.button(buttonStyle);
    auto* select = new gui::SelectButton(userInterface(), style);
    const gui::Point at = local(x, y);
    select->setBounds(at.x, at.y, width, style->height);
    select->text().size = 7;
    select->textAlignment = gui::Button::Left;
    select->iconAlignment = gui::Button::Right;
    select->iconMargin = 3;
    select->parent = this;
    // Items come from the parameter before the select is bound.
    LorimaneSourceInterface::fillItems(*select, editor_.parameter(parameter));
    bind(parameter, select);
    return select;
}

SectionPresetButton* StripSection::addPresetButton(int x, int y, int kind,
                                                  ComponentPresetHandler::MessageFunction showMessage) {
    constexpr int kSize = 18;
    auto handler =
        std::make_unique<ComponentPresetHandler>(plugin_, plugin_.presets(), kind, 0, std::move(showMessage));
    auto* button = new SectionPresetButton(userInterface(), std::move(handler), styles_.button(StyleTable::Save));
    const gui::Point at = local(x, y);
    button->setBounds(at.x, at.y, kSize, kSize);
    button->parent = this;
    return button;
}

gui::Image* StripSection::addImage(int x, int y, const char* name) {
    const gui::Bitmap* picture = SourceArt::image(name);
    // The shared pictures are never changed; the image only draws them.
    auto* image = picture ? new gui::Image(userInterface(), const_cast<gui::Bitmap*>(picture))
                          : new gui::Image(userInterface());
    const gui::Point at = local(x, y);
    // Without a picture the image keeps its default bounds.
    if (picture) image->setBounds(at.x, at.y, picture->width(), picture->height());
    image->interactive = false;
    image->parent = this;
    return image;
}

gui::Label* StripSection::addCaption(int centreX, int centreY, const char* text) {
    constexpr int kWidth = 90, kHeight = 14;
    auto* label = new gui::Label(userInterface());
    label->text().text = text;
    label->text().size = 7;
    label->text().colour = kCaptionInk;
    label->setSegmentAlignment(0, gui::MultiLabel::AlignCentred);
    // Centres the 90 × 14 box on the point: a centre at (400, 100) puts the top-left at editor
    // (355, 93) before local().
    const gui::Point at = local(centreX - kWidth / 2, centreY - kHeight / 2);
    label->setBounds(at.x, at.y, kWidth, kHeight);
    label->interactive = false;
    label->parent = this;
    return label;
}
