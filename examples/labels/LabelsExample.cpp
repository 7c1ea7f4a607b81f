// Shows the labels described in data/properties/data.xml (blueprint "LABELS"), in bitmap fonts
// made at build time, each with a thin frame of its size: sized to its text, wrapped, truncated
// with an ellipsis, centred, right-aligned, recoloured per layer and turned.
//
//   build/examples/labels/labels-example [DATA_FOLDER]
// The data folder defaults to the build's copy of this example's own, which holds the fonts.

#include "app/Application.h"
#include "app/DataManager.h"
#include "core/Log.h"
#include "gui/Label.h"
#include "scene/GameTree.h"

#include <memory>
#include <string>
#include <utility>

using namespace VQ2;

namespace {

class LabelsExample : public Application {
public:
    explicit LabelsExample(std::string dataDir)
        : Application("properties/application.xml"), m_DataDir(std::move(dataDir))
    {
    }

    // The data folder is the first place the application looks.
    std::string executableDir() const override { return m_DataDir; }

    void startGame() override
    {
        DataManager* data = getDataManager();
        SmartPtr<GameNode> labels = data ? data->createFromBlueprint("LABELS") : SmartPtr<GameNode>();
        if (!labels || !getGameTree()) {
            logFormat("Error: the data has no blueprint LABELS\n");
            return;
        }
        for (GameNode* node = labels->getFirstChild(); node; node = node->getSibling()) {
            if (auto* label = dynamic_cast<Label*>(node))
                addFrame(*label);
        }
        GameNode::addChild(labels.get(), getGameTree().get());
        logFormat("labels example: close the window to end\n");
    }

private:
    // A frame of the label's size on the label's own quad, drawn behind nothing but lines.
    static void addFrame(Label& label)
    {
        if (!label.getFontRef())
            logFormat("Error: label %s has no font\n", label.getName().c_str());
        auto* frame = new Sprite(0.0f, 0.0f, label.getWidth(), label.getHeight());
        frame->setDrawMode(kDrawLines);
        frame->setColor(Color(0.35f, 0.6f, 0.8f, 1.0f));
        frame->setAnchorKind(label.getAnchor().type);
        // The children of a label start at its text offset; the frame shows the label's own place.
        frame->setX(-label.getTextOffset().x);
        frame->setY(-label.getTextOffset().y);
        GameNode::addChild(frame, &label);
    }

    std::string m_DataDir;
};

} // namespace

int main(int argc, char** argv)
{
    const std::string dataDir = argc > 1 ? argv[1] : VQ2_EXAMPLE_DATA;
    return runApplication([&dataDir] { return std::unique_ptr<Application>(new LabelsExample(dataDir)); });
}
