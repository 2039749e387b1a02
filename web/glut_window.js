// The toolkit on the page: the GLUT calls the program makes, and no others
// but glutReshapeWindow for scripts, over the page's canvas (Module.canvas). Linked with --js-library in place of
// Emscripten's GLUT, so a call to any other GLUT function fails at link time
// as an undefined symbol.
//
// - The window's size is in CSS pixels; its drawing buffer has the device's
//   pixels (CSS size x devicePixelRatio), so the picture is as sharp as the
//   screen. Where a size is no whole number of device pixels at the ratio,
//   the window is the largest size a few CSS pixels smaller that is (392 for
//   393 at 2.75): a box of a fraction of a CSS pixel is shown resampled.
//   A change of ratio (browser zoom, another screen) resizes the buffer and
//   redraws.
// - The window opens at the size asked for, shrunk in proportion to fit the
//   room the page has (a small frame, a phone), and follows that room until
//   a script reshapes it, as a window manager fits a new window to its screen.
// - Sizes of 0 or less are ignored; a size past the largest drawing buffer
//   the browser allows is capped to it.
// - While the WebGL context is lost its drawing buffer is 0 x 0: a resize
//   then is kept and applied, buffer and box, once the context is restored.
//   A context that the browser does not give back on its own is asked for
//   again when the page is shown again or clicked, through WEBGL_lose_context,
//   taken as the context is created (a lost context gives no extension).
// - The program registers no reshape callback: as GLUT does then, a reshape
//   makes the viewport cover the window.
// - A redisplay draws once, in the next animation frame; nothing else asks
//   for frames, so the page is idle while nothing changes.
// - The program registers no input callbacks, so the window draws on no
//   input: touch, mouse, keys and wheel are the browser's (a click only asks
//   for a lost context back).
// - glutMainLoop returns once the first frame is asked for: the browser's
//   event loop is the main loop, and main's return ends nothing, since the
//   runtime never exits.

mergeInto(LibraryManager.library, {
  $PageWindow__deps: ['$GL', 'glViewport'],
  $PageWindow: {
    // The window's size in CSS pixels, as asked for; 0 until it has one.
    width: 0,
    height: 0,
    // The canvas's CSS box, as last set; the markup gives it the size of
    // the canvas's width and height attributes.
    boxWidth: 0,
    boxHeight: 0,
    // The size asked for before the window opened, which it fits to the
    // room until a script reshapes it (fitting false).
    askedWidth: 0,
    askedHeight: 0,
    fitting: true,
    displayFunc: 0,
    redisplayAsked: false,
    // WEBGL_lose_context, to ask for a lost context back; null when the
    // context was lost as it was created.
    restorer: null,

    // Sizes the canvas for a window of width x height CSS pixels at the
    // current ratio, capped to the drawing buffer the browser gives, and
    // redraws it at that size.
    resize: function(width, height) {
      var canvas = GL.canvas;
      var ratio = window.devicePixelRatio || 1;
      var gl = GL.gl;
      PageWindow.width = width;
      PageWindow.height = height;
      if (gl.isContextLost()) {
        return; // applied once the context is restored
      }
      width = PageWindow.onDevicePixels(width, ratio);
      height = PageWindow.onDevicePixels(height, ratio);
      canvas.width = PageWindow.devicePixels(width, ratio);
      canvas.height = PageWindow.devicePixels(height, ratio);
      // A browser gives a smaller drawing buffer than asked for past its
      // limit; shrink the window until the buffer is exactly the canvas.
      // Each turn makes the canvas smaller than the buffer it got, so the
      // loop ends.
      while (gl.drawingBufferWidth < canvas.width || gl.drawingBufferHeight < canvas.height) {
        width = PageWindow.onDevicePixels(Math.min(width, Math.floor(gl.drawingBufferWidth / ratio)), ratio);
        height = PageWindow.onDevicePixels(Math.min(height, Math.floor(gl.drawingBufferHeight / ratio)), ratio);
        canvas.width = PageWindow.devicePixels(width, ratio);
        canvas.height = PageWindow.devicePixels(height, ratio);
      }
      // Where no size was whole, the box is the buffer's device pixels, to a
      // fraction of a CSS pixel.
      width = canvas.width == Math.round(width * ratio) ? width : canvas.width / ratio;
      height = canvas.height == Math.round(height * ratio) ? height : canvas.height / ratio;
      // Style writes cost the first frame even when they change nothing.
      if (width != PageWindow.boxWidth || height != PageWindow.boxHeight) {
        canvas.style.width = width + 'px';
        canvas.style.height = height + 'px';
        PageWindow.boxWidth = width;
        PageWindow.boxHeight = height;
      }
      GL.windowWidth = width;
      GL.windowHeight = height;
      _glViewport(0, 0, width, height);
      PageWindow.postRedisplay();
    },

    // The largest side of at most side CSS pixels, and at most 9 fewer,
    // that is a whole number of device pixels at the ratio, or side itself
    // when none is. Both to within the ratio's rounding: a browser's ratio
    // may be a float's (0.67 as 0.6666666865348816), and 1.1 x 10 is
    // 11.000000000000002.
    onDevicePixels: function(side, ratio) {
      for (var whole = side; whole > 0 && whole > side - 10; whole--) {
        if (Math.abs(whole * ratio - Math.round(whole * ratio)) <= whole * ratio * 1e-7) {
          return whole;
        }
      }
      return side;
    },

    // The device pixels of side CSS pixels, at least one.
    devicePixels: function(side, ratio) {
      return Math.max(1, Math.floor(side * ratio * (1 + 1e-7)));
    },

    // Sizes the window to its asked size, shrunk in proportion to the page's
    // viewport: always, or only when that size changes (a change of ratio
    // alone is followRatio's).
    fit: function(always) {
      var width = PageWindow.askedWidth;
      var height = PageWindow.askedHeight;
      var roomWidth = window.innerWidth;
      var roomHeight = window.innerHeight;
      // The side that the room binds gets the room's size exactly, the other
      // its share in whole pixels: a scale (room / asked) multiplied back
      // can fall one pixel short.
      if (width * roomHeight > height * roomWidth) {
        height = width > roomWidth ? Math.floor(height * roomWidth / width) : height;
        width = Math.min(width, roomWidth);
      } else {
        width = height > roomHeight ? Math.floor(width * roomHeight / height) : width;
        height = Math.min(height, roomHeight);
      }
      width = Math.max(1, width);
      height = Math.max(1, height);
      if (always || width != PageWindow.width || height != PageWindow.height) {
        PageWindow.resize(width, height);
      }
    },

    followRoom: function() {
      if (PageWindow.fitting) {
        PageWindow.fit(false);
      }
    },

    postRedisplay: function() {
      if (!PageWindow.redisplayAsked) {
        PageWindow.redisplayAsked = true;
        requestAnimationFrame(function() {
          PageWindow.redisplayAsked = false;
          {{{ makeDynCall('v', 'PageWindow.displayFunc') }}}();
        });
      }
    },

    // Asks for a lost context back, where the browser allows it: it restores
    // on its own a context lost to a GPU reset, but one that it took for
    // another page's comes back only when asked.
    askForContext: function() {
      if (GL.gl.isContextLost() && PageWindow.restorer) {
        PageWindow.restorer.restoreContext();
      }
    },

    // Resizes the drawing buffer when the ratio changes, then waits for the next change.
    followRatio: function() {
      var query = window.matchMedia('(resolution: ' + (window.devicePixelRatio || 1) + 'dppx)');
      query.addEventListener('change', function() {
        PageWindow.resize(PageWindow.width, PageWindow.height);
        PageWindow.followRatio();
      }, { once: true });
    },
  },

  // The page has no command line, and its canvas has one kind of buffer and
  // its place in the page's layout: these settings have nothing to set.
  glutInit: function(argc, argv) {},
  glutInitDisplayMode: function(mode) {},
  glutInitWindowPosition: function(x, y) {},

  glutInitWindowSize__deps: ['$PageWindow'],
  glutInitWindowSize: function(width, height) {
    if (width > 0 && height > 0) {
      PageWindow.width = width;
      PageWindow.height = height;
    }
  },

  // The page's title is in its markup. Without WebGL this throws, which the
  // page reports.
  glutCreateWindow__deps: ['$PageWindow', '$GL'],
  glutCreateWindow: function(title) {
    var canvas = Module['canvas'];
    // Restored, the canvas is sized again for the window, then drawn.
    GL.createContext(canvas, function() {
      PageWindow.resize(PageWindow.width, PageWindow.height);
    });
    // Taken now, since a context lost before the first frame gives no
    // extension; the page's line offers a click only where it can work.
    PageWindow.restorer = GL.gl.getExtension('WEBGL_lose_context');
    Module['askable'] = !!PageWindow.restorer;
    PageWindow.boxWidth = canvas.width;
    PageWindow.boxHeight = canvas.height;
    if (!PageWindow.width) {
      PageWindow.width = canvas.width;
      PageWindow.height = canvas.height;
    }
    PageWindow.askedWidth = PageWindow.width;
    PageWindow.askedHeight = PageWindow.height;
    return 1;
  },

  glutDisplayFunc__deps: ['$PageWindow'],
  glutDisplayFunc: function(display) {
    PageWindow.displayFunc = display;
  },

  // Scripts and the browser's console resize the window through this.
  glutReshapeWindow__deps: ['$PageWindow'],
  glutReshapeWindow: function(width, height) {
    if (width > 0 && height > 0) {
      PageWindow.fitting = false;
      PageWindow.resize(width, height);
    }
  },

  // Sizes the window before its first frame, as GLUT does.
  glutMainLoop__deps: ['$PageWindow', 'glutReshapeWindow'],
  glutMainLoop: function() {
    PageWindow.followRatio();
    // WebKit brings a page back from its back/forward cache with the canvas
    // black and no lost context; the picture is drawn again.
    window.addEventListener('pageshow', function(event) {
      if (event.persisted) {
        PageWindow.postRedisplay();
      }
      PageWindow.askForContext();
    });
    document.addEventListener('visibilitychange', function() {
      if (!document.hidden) {
        PageWindow.askForContext();
      }
    });
    document.addEventListener('click', PageWindow.askForContext);
    // A frame may have no size yet when its script runs, and get one with no
    // resize event (Chromium): the page's width is watched too. The canvas is
    // resized in a task of its own: resized while the observer's
    // notifications are delivered, it changes what the observer watches, and
    // the browser reports a "ResizeObserver loop" error.
    window.addEventListener('resize', PageWindow.followRoom);
    new ResizeObserver(function() {
      setTimeout(PageWindow.followRoom);
    }).observe(document.documentElement);
    PageWindow.fit(true);
    Module['_glutReshapeWindow'] = _glutReshapeWindow;
    Module['started'] = true;
  },
});
