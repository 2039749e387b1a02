// The toolkit on the page: the GLUT calls the program makes, and no others
// but glutReshapeWindow for scripts, over the page's canvas (Module.canvas). Linked with --js-library in place of
// Emscripten's GLUT, so a call to any other GLUT function fails at link time
// as an undefined symbol.
//
// - The window's size is in CSS pixels, the canvas's box; its drawing buffer
//   has the device's pixels (CSS size x devicePixelRatio), so the picture is
//   as sharp as the screen. A change of ratio (browser zoom, another screen)
//   resizes the buffer and redraws.
// - Sizes of 0 or less are ignored; a size past the largest drawing buffer
//   the browser allows is capped to it.
// - The program registers no reshape callback: as GLUT does then, a reshape
//   makes the viewport cover the window.
// - A redisplay draws once, in the next animation frame; nothing else asks
//   for frames, so the page is idle while nothing changes.
// - The program registers no input callbacks, so the window listens to no
//   input: touch, mouse, keys and wheel are the browser's.
// - glutMainLoop returns once the first frame is asked for: the browser's
//   event loop is the main loop, and main's return ends nothing, since the
//   runtime never exits.

mergeInto(LibraryManager.library, {
  $PageWindow__deps: ['$GL', 'glViewport'],
  $PageWindow: {
    // The window's size in CSS pixels; 0 until it has one.
    width: 0,
    height: 0,
    // The canvas's CSS box, as last set; the markup gives it the size of
    // the canvas's width and height attributes.
    boxWidth: 0,
    boxHeight: 0,
    displayFunc: 0,
    redisplayAsked: false,

    // Sizes the canvas for a window of width x height CSS pixels at the
    // current ratio, capped to the drawing buffer the browser gives, and
    // redraws it at that size.
    resize: function(width, height) {
      var canvas = GL.canvas;
      var ratio = window.devicePixelRatio || 1;
      var gl = GL.gl;
      canvas.width = Math.round(width * ratio);
      canvas.height = Math.round(height * ratio);
      // A browser gives a smaller drawing buffer than asked for past its
      // limit; shrink the window until the buffer is exactly the canvas.
      while (gl.drawingBufferWidth < canvas.width || gl.drawingBufferHeight < canvas.height) {
        width = Math.min(width, Math.floor(gl.drawingBufferWidth / ratio));
        height = Math.min(height, Math.floor(gl.drawingBufferHeight / ratio));
        canvas.width = Math.round(width * ratio);
        canvas.height = Math.round(height * ratio);
      }
      // Style writes cost the first frame even when they change nothing.
      if (width != PageWindow.boxWidth || height != PageWindow.boxHeight) {
        canvas.style.width = width + 'px';
        canvas.style.height = height + 'px';
        PageWindow.boxWidth = width;
        PageWindow.boxHeight = height;
      }
      PageWindow.width = width;
      PageWindow.height = height;
      GL.windowWidth = width;
      GL.windowHeight = height;
      _glViewport(0, 0, width, height);
      PageWindow.postRedisplay();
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
    GL.createContext(canvas, PageWindow.postRedisplay);
    PageWindow.boxWidth = canvas.width;
    PageWindow.boxHeight = canvas.height;
    if (!PageWindow.width) {
      PageWindow.width = canvas.width;
      PageWindow.height = canvas.height;
    }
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
    });
    PageWindow.resize(PageWindow.width, PageWindow.height);
    Module['_glutReshapeWindow'] = _glutReshapeWindow;
    Module['started'] = true;
  },
});
