#include "framework/layout/Section.h"

#include "tests/framework/layout/DiagnosticRecorder.h"

#include <gtest/gtest.h>

namespace
{
using tavrin::Layout::Section;

// root
//   Content
//     Main
//       Component
//     Root (first: no Up)
//     Root
//       Up
//   X (first: no Y)
//   X
//     Y
//   Deep
//     Root
//       Up
struct PathTree
{
    PathTree()
    {
        content = root.addChildNamed("Content");
        main = content->addChildNamed("Main");
        component = main->addChildNamed("Component");
        firstRoot = content->addChildNamed("Root");
        content->addChildNamed("Root")->addChildNamed("Up");
        root.addChildNamed("X");
        y = root.addChildNamed("X")->addChildNamed("Y");
        up = root.addChildNamed("Deep")->addChildNamed("Root")->addChildNamed("Up");
    }

    Section root{"theRoot"};
    Section* content;
    Section* main;
    Section* component;
    Section* firstRoot;
    Section* y;
    Section* up;
};

TEST(SectionPath, FindsSectionsByPath)
{
    PathTree tree;
    struct Case
    {
        const char* path;
        Section* expected;
    };
    const Case cases[] = {
        {"", &tree.root},
        {"/", &tree.root},
        {"Content", tree.content},
        {"Content/", tree.content},
        {"/Content/Main/Component", tree.component},
        {"*/Main/Component", tree.component},
        {"*/Component", tree.component},
        {"*/theRoot", &tree.root},
        {"Content/Main/../Root", tree.firstRoot},
        {"..", nullptr},
        {"X/Y", nullptr},       // only the first X is searched
        {"*/Root/Up", tree.up}, // Content's branch fails, the search goes on in Deep
        {"*/Deep/*/Up", tree.up},
        {"content", nullptr}, // names are case-sensitive
        {"Content/Missing", nullptr},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(tree.root.tryFindByPath(c.path), c.expected);
    }

    EXPECT_EQ(tree.main->tryFindByPath("*/Main"), tree.main);
    // Within one parent the first Root decides, even though the second one has an Up.
    EXPECT_EQ(tree.content->tryFindByPath("*/Root/Up"), nullptr);
    EXPECT_EQ(tree.component->getPath(), "Content/Main/Component");
    EXPECT_EQ(tree.root.getPath(), "");
}

TEST(SectionPath, ReportsPathsThatAreNotThere)
{
    PathTree tree;
    tavrin::test::DiagnosticRecorder recorder;

    EXPECT_EQ(tree.root.findByPath("Nowhere"), nullptr);
    EXPECT_EQ(tree.main->findByPath("*/Nowhere"), nullptr);
    EXPECT_EQ(tree.main->findByPath("Component"), tree.component);
    EXPECT_EQ(tree.main->tryFindByPath("Nowhere"), nullptr);

    EXPECT_EQ(recorder.lines, juce::StringArray({
                                  "tavrin::Layout::Section: path 'Nowhere' could not be found!",
                                  "tavrin::Layout::Section: path '*/Nowhere' could not be found, starting from "
                                  "'Content/Main'!",
                              }));
}

} // namespace
