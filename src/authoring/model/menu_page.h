// One page of a disc menu: a background, labels and buttons. DVD and Blu-ray pages derive from it.
#pragma once

#include "authoring/model/menu_item.h"

#include <deque>
#include <memory>
#include <optional>
#include <string>

namespace tolvane {

// A player offers at most so many buttons on a page. A menu, the main one or a title's, has at most so many pages: as
// many as a list of the most titles that a disc holds takes, one on each page.
inline constexpr size_t kMaxMenuButtons = 36;
inline constexpr size_t kMaxMenuPages = 99;

// A background picture, read from its file whenever a page that shows it is drawn. Of all backgrounds only the one
// drawn last is kept in memory, so that the memory of a menu does not grow with its pages, whatever pictures they show.
class MenuBackground {
public:
    // Reads the file once to know that it is a picture. Null when it cannot be read as one; `tooLarge`, when given,
    // says whether that was because the picture would take more memory than can be had.
    static std::shared_ptr<const MenuBackground> Open(const std::string& path, bool* tooLarge = nullptr);
    // Opaque. Null when the file can no longer be read.
    std::shared_ptr<const LImageBuffer> Load(bool* tooLarge = nullptr) const;
    // Why a load failed, naming the file: "its background /a/b.jpg cannot be found".
    std::string DescribeFailure(bool tooLarge) const;

    explicit MenuBackground(std::string path);

private:
    std::string m_path;
    uint64_t m_serial; // a file is read again for a background opened anew, as it may have been changed
};

// How the background image is brought to the size of the page.
enum class BackgroundMode { None = 0, Crop = 1, Letterbox = 2, Stretch = 3 };

class DvdMenuPgc {
public:
    // Adding an item leaves references to the others valid.
    using ItemList = std::deque<DvdMenuItem>;

    virtual ~DvdMenuPgc() = default;

    // Appends a button.
    virtual DvdMenuItem& AddItem(int x, int y, int width, int height, std::string_view text = {},
                                 const LImageBuffer* image = nullptr);

    // Replaces the image by the page as it is seen, on the canvas that the section's video settings ask for. A preview:
    // a background that can no longer be read is left black.
    virtual void Render(LImageBuffer& target, const std::string& settingsSection) const = 0;

    // False when the file cannot be loaded; the page then has no background, but takes the mode.
    bool SetBackgroundImage(const std::string& path, BackgroundMode mode);
    // A photograph is too large to be kept for every page: pages keep only its file, and share it.
    void SetBackground(std::shared_ptr<const MenuBackground> picture, BackgroundMode mode);
    void ShareBackgroundOf(const DvdMenuPgc& other);
    BackgroundMode GetBackgroundMode() const { return m_backgroundMode; }

    // Both replace the image by an opaque Bgra picture, which is black where there is no background. A background that
    // could be read when the page was made, but no longer can, is left black too; they then say why, as
    // MenuBackground::DescribeFailure does, for a disc must not be made with a menu other than the one its maker saw.
    [[nodiscard]] std::optional<std::string> RenderBackground(LImageBuffer& target, int width, int height) const;
    // The background, then the text items, then the buttons.
    [[nodiscard]] std::optional<std::string> RenderPage(LImageBuffer& target, int width, int height) const;

    ItemList buttons;
    ItemList textItems;
    ItemList titleItems; // the texts that are the same on all pages, for a background that these share

private:
    std::shared_ptr<const MenuBackground> m_background;
    BackgroundMode m_backgroundMode = BackgroundMode::None;
};

// Fails an authoring whose menu has a page that could not be drawn, with the problem that the drawing gave.
TaskResult ReportUndrawnMenu(LTaskContext& task, const std::string& problem);

} // namespace tolvane
