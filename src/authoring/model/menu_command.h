// Where a menu button leads, or where the disc starts.
#pragma once

namespace tolvane {

// All numbers count from 1; 0 stands for none.
struct MenuCommand {
    int title = 0;
    int menu = 0;
    int chapter = 0;

    void Clear() { *this = {}; }
    void SetPlay(int titleNumber, int chapterNumber) { *this = {titleNumber, 0, chapterNumber}; }
    void SetTitleMenu(int titleNumber, int page) { *this = {titleNumber, page, 0}; }
    void SetRootMenu(int page) { *this = {0, page, 0}; }

    bool IsPlay() const { return chapter > 0; }
    bool IsTitleMenuJump() const { return title != 0 && menu != 0; }
    bool IsRootMenuJump() const { return title == 0 && menu != 0; }

    bool operator==(const MenuCommand&) const = default;
};

} // namespace tolvane
