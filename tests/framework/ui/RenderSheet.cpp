/*
 * Renders components or paint callbacks into ARGB images, and finds the area that holds visible
 * pixels. Captioned renders are collected per sheet name. Each RenderSheet appends to a list kept
 * in a static map under its name, so sheets with the same name share one list. When a sheet is
 * destroyed it lays out every render in that list on a grid and writes it as a PNG named after the
 * sheet, in the folder given by MELVORA_UI_SHEET_DIR.
 */
#include "tests/framework/ui/RenderSheet.h"

#include <map>

namespace tavrin::test
{

juce::Image renderComponent(juce::Component& component)
{
    return renderWith(component.getWidth(), component.getHeight(),
                      [&component](juce::Graphics& g) { component.paintEntireComponent(g, true); });
}

juce::Image renderWith(int width, int height, const std::function<void(juce::Graphics&)>& paint)
{
    // A size of zero is raised to 1 pixel, so the image is always valid. The image is cleared to
    // transparent, so unpainted areas keep alpha 0.
    juce::Image image(juce::Image::ARGB, juce::jmax(1, width), juce::jmax(1, height), true, juce::SoftwareImageType());
    juce::Graphics g(image);
    paint(g);
    return image;
}

// Finds the smallest rectangle holding every pixel with non-zero alpha inside `area`, after
// clipping it to the image. Gives an empty rectangle when nothing is drawn there.
juce::Rectangle<int> visibleBounds(const juce::Image& image, juce::Rectangle<int> area)
{
    juce::Rectangle<int> bounds;
    area = area.getIntersection(image.getBounds());

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt(x, y).getAlpha() != 0)
                bounds = bounds.isEmpty() ? juce::Rectangle<int>(x, y, 1, 1)
                                          : bounds.getUnion(juce::Rectangle<int>(x, y, 1, 1));

    return bounds;
}

namespace
{
// A function-local static, made on first use. Renders added under a name stay there for the rest
// of the run.
std::map<juce::String, std::vector<std::pair<juce::String, juce::Image>>>& rendersByName()
{
    static std::map<juce::String, std::vector<std::pair<juce::String, juce::Image>>> sheets;
    return sheets;
}
} // namespace

// `renders` refers to the map's entry for the name. Map entries do not move when others are added,
// so the reference stays valid.
RenderSheet::RenderSheet(juce::String sheetName) : name(std::move(sheetName)), renders(rendersByName()[name])
{
}

juce::Image RenderSheet::add(const juce::String& caption, const juce::Image& image)
{
    renders.emplace_back(caption, image);
    return image;
}

RenderSheet::~RenderSheet()
{
    // Each render at twice its size, in a cell with its caption above, on a mid-grey ground that
    // shows both dark and light drawing.
    constexpr int scale = 2, captionHeight = 16, gap = 12, columns = 4;
    int cellWidth = 160, cellHeight = 0;
    for (const auto& [caption, image] : renders)
    {
        // Cells take the largest doubled render, and are at least 160 wide so captions have room.
        cellWidth = juce::jmax(cellWidth, image.getWidth() * scale);
        cellHeight = juce::jmax(cellHeight, image.getHeight() * scale);
    }

    const int count = static_cast<int>(renders.size());
    // Rows are rounded up and are at least 1: 5 renders in 4 columns give 2 rows. The width only
    // counts as many columns as there are renders.
    const int rows = juce::jmax(1, (count + columns - 1) / columns);
    // Worked: one 200 x 200 render gives 400 x 400 cells, so the sheet is 12 + 412 = 424 wide and
    // 12 + (400 + 16 + 12) = 440 high.
    juce::Image sheet(juce::Image::RGB, gap + juce::jmin(columns, juce::jmax(1, count)) * (cellWidth + gap),
                      gap + rows * (cellHeight + captionHeight + gap), true, juce::SoftwareImageType());
    juce::Graphics g(sheet);
    g.fillAll(juce::Colour(0xff595959));

    for (int i = 0; i < count; ++i)
    {
        const int x = gap + (i % columns) * (cellWidth + gap);
        const int y = gap + (i / columns) * (cellHeight + captionHeight + gap);
        const auto& [caption, image] = renders[static_cast<size_t>(i)];
        g.setColour(juce::Colours::white);
        g.setFont(12.0f);
        g.drawText(caption, x, y, cellWidth, captionHeight, juce::Justification::centredLeft, true);
        // Low-quality resampling keeps the doubled pixels sharp, so single pixels stay readable.
        g.setImageResamplingQuality(juce::Graphics::lowResamplingQuality);
        // The image is scaled first and then moved, so the offset is in sheet pixels and is not
        // doubled.
        g.drawImageTransformed(image, juce::AffineTransform::scale(scale).translated(x, y + captionHeight));
    }

    const juce::File folder(MELVORA_UI_SHEET_DIR);
    folder.createDirectory();
    const auto file = folder.getChildFile(name + ".png");
    // JUCE's FileOutputStream writes after any existing content, so the old file is deleted first
    // and the PNG replaces it.
    file.deleteFile();
    juce::FileOutputStream out(file);
    // If the file cannot be opened, no sheet is written and no error is raised.
    if (out.openedOk())
        juce::PNGImageFormat().writeImageToStream(sheet, out);
}

} // namespace tavrin::test
