package com.qorsoftware.tolvane.menu;

import java.awt.Component;
import java.awt.Image;
import java.awt.MediaTracker;
import java.awt.Toolkit;
import java.io.BufferedReader;
import java.io.IOException;
import java.io.InputStream;
import java.io.InputStreamReader;
import java.net.URL;
import java.util.ArrayList;

/** The pictures and lists that the author of the disc has put into this application's JAR. */
final class MenuFiles {
    private final Component observer;

    MenuFiles(Component observer) {
        this.observer = observer;
    }

    boolean exists(String name) {
        return find(name) != null;
    }

    String[] readLines(String name) throws IOException {
        InputStream in = MenuFiles.class.getResourceAsStream("/" + name);
        if (in == null)
            throw new IOException("missing " + name);
        try {
            BufferedReader reader = new BufferedReader(new InputStreamReader(in, "UTF-8"));
            ArrayList lines = new ArrayList();
            for (String line = reader.readLine(); line != null; line = reader.readLine())
                lines.add(line);
            return (String[]) lines.toArray(new String[lines.size()]);
        } finally {
            in.close();
        }
    }

    /** Returns when the picture is decoded. */
    Image loadImage(String name) throws IOException, InterruptedException {
        URL location = find(name);
        if (location == null)
            throw new IOException("missing " + name);
        Image image = Toolkit.getDefaultToolkit().createImage(location);
        MediaTracker tracker = new MediaTracker(observer);
        tracker.addImage(image, 0);
        tracker.waitForAll();
        return image;
    }

    private static URL find(String name) {
        return MenuFiles.class.getResource("/" + name);
    }
}
