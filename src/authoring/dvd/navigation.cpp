/*
 * Plans how the player moves between first play, menus and titles, by filling the chains and
 * commands of a DiscPlan in place. Pages are added before anything else, so a page's number is
 * also its chain's number, and the chains that only run commands follow behind them. With pages,
 * each title set first gets an entry chain; the first-play commands and the buttons come later,
 * because EnterTitleMenus extends those entry chains. Adding a chain may move the others in
 * memory, so references into a set's chains must not be held across it.
 */
#include "authoring/dvd/navigation.h"

#include "authoring/dvd/highlight.h"

namespace tolvane::dvd {
namespace {

constexpr int kManager = 0; // in place of a title set's number

// The video manager can enter a title set's menus only at their entry chain. It leaves the number of the chain that it
// wants in a register, and the entry chain passes the player on.
constexpr int kRequestRegister = 0;
// Keeps the request for the comparisons in the entry chain after kRequestRegister has been
// cleared.
constexpr int kScratchRegister = 1;
constexpr int kButtonRegister = 12;
constexpr size_t kMaxChainCommands = 128;

class NavigationPlanner {
public:
    NavigationPlanner(DiscPlan& plan, LMovieManager& author) : m_plan(plan), m_author(author) {}

    void Plan(bool loop)
    {
        if (m_author.HasMenu())
            AddPages();
        // The search ends one past the last title set when no set has pages, not even the video
        // manager.
        if (FindFirstSetWithPages() > TitleCount())
            SetupWithoutMenu(loop);
        else
            SetupMenus();
        // Holds on both ways: chain 1 is the first page, or else the first relay that was added to
        // the empty list.
        m_plan.menus.entryChain = 1;
    }

private:
    int TitleCount() const { return int(m_plan.titleSets.size()); }
    TitleSetPlan& TitleSet(int number) { return m_plan.titleSets[size_t(number - 1)]; }
    MenuDomain& Menus(int set) { return set == kManager ? m_plan.menus : TitleSet(set).menus; }
    MenuChain& Chain(int set, int number) { return Menus(set).chains[size_t(number - 1)]; }

    int PageCount(int set)
    {
        const std::vector<MenuChain>& chains = Menus(set).chains;
        return int(std::count_if(chains.begin(), chains.end(), [](const MenuChain& chain) { return chain.page; }));
    }

    int FindFirstSetWithPages()
    {
        int set = kManager;
        while (set <= TitleCount() && PageCount(set) == 0)
            ++set;
        return set;
    }

    void AddPages()
    {
        for (int set = kManager; set <= TitleCount(); ++set) {
            for (const auto& page : (set == kManager ? m_author.GetMenuTitleSet() : m_author.GetTitle(set)).menuPages)
                Menus(set).chains.push_back({.page = page.get()});
        }
    }

    // The number of a chain without cells that runs the commands.
    int Relay(int set, std::vector<VmCommand> commands)
    {
        std::vector<MenuChain>& chains = Menus(set).chains;
        // Equal commands share a chain, so several buttons that play the same title need only one
        // relay.
        for (size_t i = 0; i < chains.size(); ++i) {
            if (!chains[i].page && chains[i].commands.pre == commands)
                return int(i + 1);
        }
        chains.push_back({.commands = {.pre = std::move(commands)}});
        return int(chains.size());
    }

    // A title cannot jump to another, so it goes through the video manager.
    void PlayTitlesInOrder(VmCommand afterLast)
    {
        // With three titles, title 1 calls a relay that jumps to title 2, title 2 one that jumps
        // to title 3, and title 3 runs afterLast. At least one title is required.
        for (int title = 1; title < TitleCount(); ++title)
            TitleSet(title).commands.post = {CallSSManager(Relay(kManager, {JumpTT(title + 1)}))};
        TitleSet(TitleCount()).commands.post = {afterLast};
    }

    void SetupWithoutMenu(bool loop)
    {
        const int start = Relay(kManager, {JumpTT(1)});
        m_plan.firstPlay.pre = {JumpSSToManager(start)};
        PlayTitlesInOrder(loop ? CallSSManager(start) : Exit());
    }

    // The video manager's chain 1 is the disc's main menu, or leads to it.
    void SetupMenus()
    {
        if (const int set = FindFirstSetWithPages(); set != kManager)
            Relay(kManager, {JumpSSToRootMenu(set)});
        for (int title = 1; title <= TitleCount(); ++title) {
            const VmCommand home = PageCount(title) > 0 ? LinkPgcn(1) : JumpSSToManager(1);
            // Clearing the request makes a later plain visit to the menus end at home instead of
            // repeating an old request. Home has to stay the last command, because EnterTitleMenus
            // inserts its comparisons in front of it. In a set with three pages this is chain 4.
            Menus(title).entryChain = Relay(
                title, {CopyRegister(kScratchRegister, kRequestRegister), SetRegister(kRequestRegister, 0), home});
            TitleSet(title).commands.post = {CallSSManager(1)};
        }
        if (m_author.menuType == MenuType::PlayPage)
            PlayTitlesInOrder(CallSSManager(1));
        // Has to follow the loop above, as it may add a comparison to an entry chain.
        m_plan.firstPlay.pre = GetFirstPlayCommands(m_author.startAction);

        for (int set = kManager; set <= TitleCount(); ++set) {
            for (int page = 1; page <= PageCount(set); ++page)
                WirePage(set, page);
        }
    }

    // The disc opens the page that the start names, and plays nothing before it.
    std::vector<VmCommand> GetFirstPlayCommands(const MenuCommand& start)
    {
        if (start.IsTitleMenuJump() && HasTitle(start.title) && HasPage(start.title, start.menu))
            return EnterTitleMenus(start.title, start.menu);
        return {JumpSSToManager(start.IsRootMenuJump() && HasPage(kManager, start.menu) ? start.menu : 1)};
    }

    void WirePage(int set, int number)
    {
        const DvdMenuPgc& page = *Chain(set, number).page;
        std::vector<VmCommand> buttonCommands;
        int selected = 1;
        for (size_t i = 0; i < GetButtonCount(page); ++i) {
            buttonCommands.push_back(GetButtonCommand(set, page.buttons[i]));
            if (page.buttons[i].selected)
                selected = int(i + 1);
        }
        // Looked up only now: GetButtonCommand may add a relay to this same set, which would leave
        // an earlier reference dangling.
        MenuChain& chain = Chain(set, number);
        chain.buttonCommands = std::move(buttonCommands);
        // The button's number belongs in the bits from the tenth upwards, so button 3 is stored as
        // 3072.
        chain.commands.pre = {SetRegister(kButtonRegister, selected * 1024), HighlightButtonFrom(kButtonRegister)};
        chain.commands.post = {LinkPgcn(1)};
    }

    bool HasTitle(int title) const { return title >= 1 && title <= TitleCount(); }
    bool HasPage(int set, int page) { return page >= 1 && page <= PageCount(set); }

    // A button whose target does not exist does nothing.
    VmCommand GetButtonCommand(int from, const DvdMenuItem& button)
    {
        const MenuCommand& target = button.target;
        if (target.IsPlay())
            return HasTitle(target.title) ? Play(from, target.title, target.chapter) : VmCommand{};
        // A title without pages of its own falls back to the video manager's page of that number.
        int set = HasTitle(target.title) && PageCount(target.title) > 0 ? target.title : kManager;
        if (button.linkKind != MenuLinkKind::None)
            set = from;
        return HasPage(set, target.menu) ? GoToChain(from, set, target.menu) : VmCommand{};
    }

    VmCommand Play(int from, int title, int chapter)
    {
        chapter = std::min(chapter, TitleSet(title).GetChapterCount());
        if (from == title)
            return JumpVtsPtt(chapter);
        // Only the title's own set can jump to a chapter, so the jump sits in a relay there. From
        // set 1 to chapter 5 of title 2, the button jumps to a relay in the manager, which
        // requests the relay in set 2, which runs JumpVtsPtt(5).
        if (chapter > 1)
            return GoToChain(from, title, Relay(title, {JumpVtsPtt(chapter)}));
        return from == kManager ? JumpTT(title) : JumpSSToManager(Relay(kManager, {JumpTT(title)}));
    }

    VmCommand GoToChain(int from, int set, int chain)
    {
        if (from == set)
            return LinkPgcn(chain);
        if (set == kManager)
            return JumpSSToManager(chain);

        // The second call has the manager as its target, so the recursion ends there.
        return GoToChain(from, kManager, Relay(kManager, EnterTitleMenus(set, chain)));
    }

    // From the video manager or the first-play chain: the request goes through the entry chain of the set's menus.
    std::vector<VmCommand> EnterTitleMenus(int set, int chain)
    {
        std::vector<VmCommand>& entry = Chain(set, Menus(set).entryChain).commands.pre;
        const VmCommand passOn = LinkPgcnIfEqual(kScratchRegister, chain, chain);
        // Each target is compared once, however many buttons lead to it. When the chain is full
        // the comparison is left out, and the request ends at home.
        if (entry.size() < kMaxChainCommands && std::find(entry.begin(), entry.end(), passOn) == entry.end())
            entry.insert(entry.end() - 1, passOn);
        return {SetRegister(kRequestRegister, chain), JumpSSToRootMenu(set)};
    }

    DiscPlan& m_plan;
    LMovieManager& m_author;
};

} // namespace

void PlanNavigation(DiscPlan& plan, LMovieManager& author, bool loop)
{
    NavigationPlanner(plan, author).Plan(loop);
}

} // namespace tolvane::dvd
