package com.qorsoftware.tolvane.menu;

import java.awt.Image;
import java.awt.Rectangle;

/** A button, which plays a playlist or turns the page. */
final class MenuButton {
    final Image normal;
    final Image selected;
    final Rectangle box;

    String text = "";
    int playlist;
    /** 1 for Next, -1 for Previous, and 0 for a button that plays. */
    int pageStep;

    MenuButton(Image normal, Image selected, int x, int y) {
        this.normal = normal;
        this.selected = selected;
        box = new Rectangle(x, y, normal.getWidth(null), normal.getHeight(null));
    }
}
