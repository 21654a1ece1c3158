package com.qorsoftware.tolvane.menu;

import java.awt.EventQueue;
import java.awt.Graphics;
import java.awt.Toolkit;
import java.awt.event.KeyEvent;

import javax.media.ControllerErrorEvent;
import javax.media.ControllerEvent;
import javax.media.ControllerListener;
import javax.media.EndOfMediaEvent;
import javax.media.Manager;
import javax.media.Player;
import javax.tv.xlet.Xlet;
import javax.tv.xlet.XletContext;

import org.bluray.net.BDLocator;
import org.bluray.system.RegisterAccess;
import org.davic.media.MediaLocator;
import org.dvb.event.EventManager;
import org.dvb.event.UserEvent;
import org.dvb.event.UserEventListener;
import org.dvb.event.UserEventRepository;
import org.dvb.ui.DVBAlphaComposite;
import org.dvb.ui.DVBGraphics;
import org.dvb.ui.UnsupportedDrawingOperationException;
import org.havi.ui.HScene;
import org.havi.ui.HSceneFactory;

/**
 * The menu of a Blu-ray disc: shows the pages, plays what is chosen and comes back.
 *
 * Players have the language and the classes of Java 1.3, less what the Personal Basis Profile leaves out. The compiler
 * checks only the language.
 */
public final class MenuXlet implements Xlet, UserEventListener, ControllerListener {
    private static final int WIDTH = 1920;
    private static final int HEIGHT = 1080;

    private HScene scene;
    private MenuView view;
    private boolean started;
    private boolean hasMenu;
    /** The title that this run of the menu was started for. */
    private int title;
    /** Null while the menu is shown. */
    private Player player;

    public void initXlet(XletContext context) {
        title = currentTitle();
        view = new MenuView();
        view.setBounds(0, 0, WIDTH, HEIGHT);
        scene = HSceneFactory.getInstance().getDefaultHScene();
        scene.setLayout(null);
        scene.setBounds(0, 0, WIDTH, HEIGHT);
        scene.add(view);
        // Shown only once it takes keys, or the first press could be lost.
        scene.setVisible(false);
    }

    public synchronized void startXlet() {
        if (started)
            return;
        started = true;
        // Decoding the pictures takes a player longer than it allows for this call.
        new Thread() {
            public void run() {
                open();
            }
        }.start();
    }

    public void pauseXlet() {}

    public synchronized void destroyXlet(boolean unconditional) {
        EventManager.getInstance().removeUserEventListener(this);
        closePlayer();
        if (scene != null)
            HSceneFactory.getInstance().dispose(scene);
        scene = null;
    }

    private void open() {
        DiscMenu menu = null;
        try {
            menu = new DiscMenu(new MenuFiles(view));
        } catch (Exception error) {
            error.printStackTrace();
        }
        begin(menu);
    }

    private synchronized void begin(DiscMenu menu) {
        if (scene == null)
            return;
        hasMenu = menu != null;
        if (!hasMenu) {
            play(DiscMenu.WHOLE_DISC_PLAYLIST); // better than a black screen
            return;
        }
        view.setMenu(menu);
        UserEventRepository keys = new UserEventRepository("menu");
        keys.addAllArrowKeys();
        keys.addKey(KeyEvent.VK_ENTER);
        EventManager.getInstance().addUserEventListener(this, keys);
        showMenu();
    }

    public synchronized void userEventReceived(UserEvent event) {
        if (event.getType() != KeyEvent.KEY_PRESSED || player != null || scene == null)
            return;
        MenuButton chosen = view.handleKey(event.getCode());
        if (chosen != null)
            play(chosen.playlist);
    }

    public void controllerUpdate(final ControllerEvent event) {
        if (!(event instanceof EndOfMediaEvent || event instanceof ControllerErrorEvent))
            return;
        // Closing a player from its own event thread can leave both waiting.
        EventQueue.invokeLater(new Runnable() {
            public void run() {
                finish(event.getSourceController());
            }
        });
    }

    private synchronized void finish(Object source) {
        // The playlist can end just as the viewer leaves for another title, which starts the menu afresh. A page shown
        // again here would take the next key, and this run would be closed before acting on it.
        if (source == player && currentTitle() == title)
            showMenu();
    }

    private static int currentTitle() {
        return RegisterAccess.getInstance().getPSR(RegisterAccess.PSR_TITLE_NR);
    }

    private void play(int playlist) {
        hideNow();
        try {
            player = Manager.createPlayer(new MediaLocator(new BDLocator("bd://PLAYLIST:0" + playlist)));
            player.addControllerListener(this);
            player.start();
        } catch (Exception error) {
            error.printStackTrace();
            showMenu();
        }
    }

    /** Hiding only queues a paint, and the picture would start under the menu: the screen is cleared here and now. */
    private void hideNow() {
        Graphics graphics = scene.getGraphics();
        scene.setVisible(false);
        if (graphics instanceof DVBGraphics) {
            try {
                ((DVBGraphics) graphics).setDVBComposite(DVBAlphaComposite.Clear);
                graphics.fillRect(0, 0, WIDTH, HEIGHT);
            } catch (UnsupportedDrawingOperationException error) {
                // The queued paint still hides it.
            }
        }
        if (graphics != null)
            graphics.dispose();
        Toolkit.getDefaultToolkit().sync();
    }

    private void showMenu() {
        closePlayer();
        scene.setVisible(hasMenu);
        scene.requestFocus();
        scene.repaint();
    }

    private void closePlayer() {
        if (player == null)
            return;
        player.removeControllerListener(this);
        player.close();
        player = null;
    }
}
