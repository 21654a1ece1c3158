package com.qorsoftware.tolvane.menu;

import java.awt.Color;
import java.awt.Font;
import java.awt.Image;
import java.io.IOException;
import java.util.ArrayList;

import org.dvb.ui.FontFactory;

/** The pages of the disc, as its files describe them: a single Play button, or a list of its titles. */
final class DiscMenu {
    /** Title n has this playlist plus n. */
    static final int WHOLE_DISC_PLAYLIST = 1000;

    private static final String DISC_FONT = "Liberation Sans";

    final Image background;
    /** On each page: the buttons that play, from the top, then Next, then Previous. */
    final MenuButton[][] pages;
    Font font;
    Color textColor;

    private final MenuFiles files;

    DiscMenu(MenuFiles files) throws IOException, InterruptedException {
        this.files = files;
        background = files.loadImage("Background.jpg");
        pages = files.exists("titlepos.txt") ? readTitleList() : readPlayPage();
    }

    private MenuButton[][] readPlayPage() throws IOException, InterruptedException {
        String[] positions = files.readLines("position.txt");
        Image picture = files.loadImage("PlayButton.jpg");
        MenuButton play = new MenuButton(picture, picture, Integer.parseInt(positions[positions.length - 2]),
                                         Integer.parseInt(positions[positions.length - 1]));
        play.playlist = WHOLE_DISC_PLAYLIST;
        return new MenuButton[][] {{play}};
    }

    private MenuButton[][] readTitleList() throws IOException, InterruptedException {
        String[] layout = files.readLines("titlepos.txt"); // x, y, gap, font family, font size, colour
        font = chooseFont(layout[3], Integer.parseInt(layout[4]));
        textColor = new Color(Integer.parseInt(layout[5], 16));
        MenuButton[] rows = readRows(Integer.parseInt(layout[0]), Integer.parseInt(layout[1]),
                                     Integer.parseInt(layout[2]));

        String[] titles = files.readLines("titles.txt"); // their number, then their names
        int titleCount = Integer.parseInt(titles[0]);
        boolean paged = files.exists("navipos.txt"); // x and y of Next, then of Previous
        MenuButton next = paged ? readPagingButton("Next", 0, 1) : null;
        MenuButton previous = paged ? readPagingButton("Previous", 2, -1) : null;

        MenuButton[][] result = new MenuButton[paged ? (titleCount + rows.length - 1) / rows.length : 1][];
        for (int page = 0, title = 1; page < result.length; ++page) {
            ArrayList buttons = new ArrayList();
            for (int row = 0; row < rows.length && title <= titleCount; ++row, ++title) {
                MenuButton blank = rows[row];
                MenuButton button = new MenuButton(blank.normal, blank.selected, blank.box.x, blank.box.y);
                button.text = titles[title];
                button.playlist = WHOLE_DISC_PLAYLIST + title;
                buttons.add(button);
            }
            if (page + 1 < result.length)
                buttons.add(next);
            if (page > 0)
                buttons.add(previous);
            result[page] = (MenuButton[]) buttons.toArray(new MenuButton[buttons.size()]);
        }
        return result;
    }

    /** The blank buttons of a full page. */
    private MenuButton[] readRows(int x, int top, int gap) throws IOException, InterruptedException {
        ArrayList rows = new ArrayList();
        for (int y = top; files.exists("Button" + rows.size() + "_normal.jpg");) {
            MenuButton row = readButton("Button" + rows.size(), x, y);
            rows.add(row);
            y += row.box.height + gap;
        }
        return (MenuButton[]) rows.toArray(new MenuButton[rows.size()]);
    }

    private MenuButton readPagingButton(String name, int line, int pageStep) throws IOException, InterruptedException {
        String[] positions = files.readLines("navipos.txt");
        MenuButton button = readButton(name, Integer.parseInt(positions[line]), Integer.parseInt(positions[line + 1]));
        button.pageStep = pageStep;
        return button;
    }

    private MenuButton readButton(String name, int x, int y) throws IOException, InterruptedException {
        return new MenuButton(files.loadImage(name + "_normal.jpg"), files.loadImage(name + "_selected.jpg"), x, y);
    }

    private static Font chooseFont(String family, int size) {
        try {
            return new FontFactory().createFont(DISC_FONT, Font.BOLD, size);
        } catch (Exception notOnDisc) {
            return new Font(family, Font.BOLD, size); // the player takes the nearest that it has
        }
    }
}
