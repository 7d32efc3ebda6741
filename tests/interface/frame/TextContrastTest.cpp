// Every text the editor draws reads at a glance against its ground: in each layout the editor is
// drawn with a value display and a help hint showing, every text is caught as it is drawn (with
// its glyphs' coverage), and in the finished frame the colour where the glyphs are solid is
// compared with the colour around them, as a person sees it. The ratio of their luminances must be
// at least 4.5:1, the usual threshold for small text.

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

#include "engine/LorimaneSettings.h"
#include "gui/Bitmap.h"
#include "gui/Canvas.h"
#include "gui/Text.h"
#include "gui/native/WindowControl.h"
#include "tests/interface/frame/FrameFixture.h"

namespace {

constexpr double kMinimumContrast = 4.5;

// One text as drawn: its words, where its bitmap went and which part of it was drawn, and the
// coverage of its glyphs.
struct DrawnText {
    std::string words;
    gui::Rect rect, clip;
    std::vector<uint8_t> coverage;  // row by row over rect
    uint8_t at(int x, int y) const {
        if (x < 0 || y < 0 || x >= rect.width() || y >= rect.height()) return 0;
        return coverage[std::size_t(y * rect.width() + x)];
    }
};

// Collects the texts that reach a target, following the bitmaps they were drawn into (a button's
// cached face) onto the target the bitmap is drawn into.
class TextRecorder : public gui::Canvas::Observer {
public:
    TextRecorder() { gui::Canvas::setObserver(this); }
    ~TextRecorder() override { gui::Canvas::setObserver(nullptr); }

    void textDrawn(const gui::Canvas::Owner& target, gui::Text& text, const gui::Rect& rect, const gui::Rect& clip,
                   int) override {
        DrawnText d;
        d.words = text.text;
        d.rect = rect;
        d.clip = clip;
        const gui::Bitmap* bitmap = text.getBitmap();
        for (int y = 0; y < rect.height(); ++y)
            for (int x = 0; x < rect.width(); ++x) d.coverage.push_back(bitmap->getPixel({x, y}).alpha);
        add(&target, std::move(d));
    }

    void bitmapDrawn(const gui::Canvas::Owner& target, const gui::Bitmap& bitmap, const gui::Rect& destination,
                     gui::Point source) override {
        auto found = texts_.find(static_cast<const gui::Canvas::Owner*>(&bitmap));
        if (found == texts_.end() || &target == found->first) return;
        const std::vector<DrawnText> inside = found->second;
        const int dx = destination.left - source.x, dy = destination.top - source.y;
        for (DrawnText d : inside) {
            d.rect = d.rect.movedBy(dx, dy);
            d.clip = d.clip.movedBy(dx, dy).intersection(destination);
            if (!d.clip.isEmpty()) add(&target, std::move(d));
        }
    }

    const std::vector<DrawnText>& on(const gui::Canvas::Owner* target) { return texts_[target]; }

private:
    // A text drawn again in the same place is the newer one.
    void add(const gui::Canvas::Owner* target, DrawnText d) {
        std::vector<DrawnText>& list = texts_[target];
        std::erase_if(list, [&](const DrawnText& o) { return o.rect.left == d.rect.left && o.rect.top == d.rect.top; });
        list.push_back(std::move(d));
    }
    std::map<const gui::Canvas::Owner*, std::vector<DrawnText>> texts_;
};

double luminance(double r, double g, double b) {
    auto linear = [](double c) {
        c /= 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
}

// The contrast of a text in the frame: the mean colour of its solid glyph pixels against the mean
// colour of the pixels clear of every glyph; 0 when either cannot be told.
double contrastIn(const gui::Bitmap& frame, const DrawnText& d) {
    uint8_t solid = 0;
    for (uint8_t c : d.coverage) solid = std::max(solid, c);
    solid = uint8_t(solid * 85 / 100);
    double ink[3] = {}, ground[3] = {};
    int inks = 0, grounds = 0;
    for (int y = d.clip.top; y < d.clip.bottom; ++y)
        for (int x = d.clip.left; x < d.clip.right; ++x) {
            if (x < 0 || y < 0 || x >= frame.width() || y >= frame.height()) continue;
            const int tx = x - d.rect.left, ty = y - d.rect.top;
            const gui::Rgba p = frame.getPixel({x, y});
            double* sum = nullptr;
            if (d.at(tx, ty) >= solid && solid > 0) {
                sum = ink;
                ++inks;
            } else {
                bool clear = true;
                for (int j = -1; j <= 1 && clear; ++j)
                    for (int i = -1; i <= 1 && clear; ++i) clear = d.at(tx + i, ty + j) == 0;
                if (!clear) continue;
                sum = ground;
                ++grounds;
            }
            sum[0] += p.red;
            sum[1] += p.green;
            sum[2] += p.blue;
        }
    if (inks == 0 || grounds == 0) return 0.0;
    const double a = luminance(ink[0] / inks, ink[1] / inks, ink[2] / inks);
    const double b = luminance(ground[0] / grounds, ground[1] / grounds, ground[2] / grounds);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

class TextContrastTest : public frametest::FrameTest,
                         public ::testing::WithParamInterface<std::tuple<const char*, int, bool>> {};

TEST_P(TextContrastTest, EveryTextReadsAgainstItsGround) {
    const auto [name, layout, filterPanel] = GetParam();
    auto& settings = dynamic_cast<LorimaneSettings&>(plugin->settings());
    settings.interfaceLayout = layout;
    settings.showModulation = false;
    settings.expandedSection = filterPanel ? 1 : -1;
    for (int i = 0; i < plugin->getParameterCount(); ++i) {
        AbstractPluginParameter* p = plugin->getParameter(i);
        p->setValue(p->defaultValue(), 0);
    }
    TextRecorder recorder;
    open();
    // A value display beside a knob and the knob's hint, as a user sees them while exploring (over a
    // knob whose value display covers no other text).
    ASSERT_FALSE(editor->boundControls(indexOf("Wet Level")).empty());
    const gui::Control* knob = editor->boundControls(indexOf("Wet Level")).front();
    const gui::Point over = centre(*knob);
    window().moveMouse(over.x, over.y, 0);
    system.advance(1500);
    ASSERT_FALSE(editor->hintText().empty());
    const gui::Bitmap* frame = ui->windowControl()->backBuffer();
    ASSERT_TRUE(frame && !frame->isEmpty());

    const std::vector<DrawnText>& texts = recorder.on(frame);
    std::ostringstream poor;
    int checked = 0;
    for (const DrawnText& d : texts) {
        if (d.words.find_first_not_of(' ') == std::string::npos) continue;
        // While the two A/B settings are alike the Copy button is dimmed to 90/255, as the disabled
        // Undo and Redo are: an inactive control, not a label to read.
        if (editor->topBar().copy && d.words == editor->topBar().copy->text().text.get() &&
            editor->topBar().copy->opacity.get() < 255)
            continue;
        const double ratio = contrastIn(*frame, d);
        if (ratio == 0.0) continue;
        ++checked;
        if (ratio < kMinimumContrast)
            poor << "  \"" << d.words << "\" at " << d.rect.left << "," << d.rect.top << ": " << ratio << ":1\n";
    }
    EXPECT_GT(checked, 20) << "too few texts seen to judge";
    EXPECT_TRUE(poor.str().empty()) << name << ": texts below " << kMinimumContrast << ":1\n" << poor.str();
}

INSTANTIATE_TEST_SUITE_P(Layouts, TextContrastTest,
                         ::testing::Values(std::make_tuple("Normal", 0, false), std::make_tuple("Wide", 1, false),
                                           std::make_tuple("WideFilterPanel", 1, true)),
                         [](const auto& info) { return std::string(std::get<0>(info.param)); });

}  // namespace
