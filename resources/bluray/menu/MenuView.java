package com.qorsoftware.tolvane.menu;

import java.awt.Color;
import java.awt.Component;
import java.awt.FontMetrics;
import java.awt.Graphics;
import java.awt.Image;
import java.awt.Rectangle;
import java.awt.event.KeyEvent;

import org.dvb.ui.DVBBufferedImage;

/** Shows one page of the menu, and moves the selection. The Xlet calls it from one thread at a time. */
final class MenuView extends Component {
    private static final Color FRAME_COLOR = new Color(0xF2762E);
    private static final int FRAME_WIDTH = 6;
    private static final int SHADOW_OFFSET = 2;
    private static final int TEXT_MARGIN = 30;

    /** Players show each stroke as it is made, so the page is put together out of sight. */
    private volatile Image buffer;
    private DiscMenu menu;
    private int page;
    private int selection;

    void setMenu(DiscMenu newMenu) {
        menu = newMenu;
        buffer = new DVBBufferedImage(getWidth(), getHeight());
        redraw(getBounds());
    }

    /** Returns the button that plays if the key has activated one, else null. */
    MenuButton handleKey(int key) {
        MenuButton button = menu.pages[page][selection];
        if (key == KeyEvent.VK_ENTER && button.pageStep == 0)
            return button;

        if (key == KeyEvent.VK_ENTER) {
            page += button.pageStep;
            selection = 0;
            redraw(getBounds());
        } else {
            selection = findNeighbour(key);
            redraw(button.box.union(menu.pages[page][selection].box));
        }
        return null;
    }

    /** Next and Previous share the line below the rows. Up and Down go round. */
    private int findNeighbour(int key) {
        MenuButton[] buttons = menu.pages[page];
        int rows = 0;
        while (rows < buttons.length && buttons[rows].pageStep == 0)
            ++rows;
        int lines = Math.min(rows + 1, buttons.length);
        int line = Math.min(selection, rows);

        if (key == KeyEvent.VK_DOWN)
            return (line + 1) % lines;
        if (key == KeyEvent.VK_UP)
            return (line + lines - 1) % lines;
        for (int i = rows; i < buttons.length; ++i) {
            if (buttons[i].pageStep == (key == KeyEvent.VK_RIGHT ? 1 : -1))
                return i;
        }
        return selection;
    }

    public void paint(Graphics graphics) {
        if (buffer != null)
            graphics.drawImage(buffer, 0, 0, null);
    }

    private void redraw(Rectangle area) {
        Graphics graphics = buffer.getGraphics();
        graphics.setClip(area.x, area.y, area.width, area.height);
        paintPage(graphics);
        graphics.dispose();
        repaint(area.x, area.y, area.width, area.height);
    }

    private void paintPage(Graphics graphics) {
        graphics.drawImage(menu.background, 0, 0, null);
        MenuButton[] buttons = menu.pages[page];
        for (int i = 0; i < buttons.length; ++i) {
            MenuButton button = buttons[i];
            graphics.drawImage(i == selection ? button.selected : button.normal, button.box.x, button.box.y, null);
            if (button.text.length() > 0)
                paintText(graphics, button.text, button.box);
        }
        paintFrame(graphics, buttons[selection].box);
    }

    private void paintText(Graphics graphics, String text, Rectangle box) {
        graphics.setFont(menu.font);
        FontMetrics metrics = graphics.getFontMetrics();
        String shown = text;
        for (int kept = text.length(); kept > 0 && metrics.stringWidth(shown) > box.width - 2 * TEXT_MARGIN;)
            shown = text.substring(0, --kept) + "...";

        int x = box.x + (box.width - metrics.stringWidth(shown)) / 2;
        int baseline = box.y + (box.height + metrics.getAscent() - metrics.getDescent()) / 2;
        graphics.setColor(Color.black);
        graphics.drawString(shown, x + SHADOW_OFFSET, baseline + SHADOW_OFFSET);
        graphics.setColor(menu.textColor);
        graphics.drawString(shown, x, baseline);
    }

    /** The selected picture is only the normal one in grey, which white or grey buttons do not show. */
    private static void paintFrame(Graphics graphics, Rectangle box) {
        graphics.setColor(FRAME_COLOR);
        graphics.fillRect(box.x, box.y, box.width, FRAME_WIDTH);
        graphics.fillRect(box.x, box.y + box.height - FRAME_WIDTH, box.width, FRAME_WIDTH);
        graphics.fillRect(box.x, box.y, FRAME_WIDTH, box.height);
        graphics.fillRect(box.x + box.width - FRAME_WIDTH, box.y, FRAME_WIDTH, box.height);
    }
}
