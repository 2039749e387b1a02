// The toolkit's window on the page: where the web build's edge replaces
// Emscripten's GLUT, which keeps the rest (the canvas's context, the display
// and reshape callbacks, the event loop).
//
// - The window's size is in CSS pixels, the canvas's box; its drawing buffer
//   has the device's pixels (CSS size x devicePixelRatio), so the picture is
//   as sharp as the screen. A change of ratio (browser zoom, another screen)
//   resizes the buffer and redraws.
// - Sizes of 0 or less are ignored; a size past the largest drawing buffer
//   the browser allows is capped to it.
// - The program registers no input callbacks, so the window listens to no
//   input: touch, mouse, keys and wheel are the browser's.

mergeInto(LibraryManager.library, {
  $PageWindow__deps: ['$GLUT', 'glutPostRedisplay'],
  $PageWindow: {
    width: 0,
    height: 0,

    // Sizes the canvas for a window of width x height CSS pixels at the
    // current ratio, capped to the drawing buffer the browser gives, and
    // calls the reshape callback with the size it has.
    resize: function(width, height) {
      var canvas = Module['canvas'];
      var ratio = window.devicePixelRatio || 1;
      var gl = Module.ctx;
      canvas.width = Math.round(width * ratio);
      canvas.height = Math.round(height * ratio);
      // A browser gives a smaller drawing buffer than asked for past its
      // limit; shrink the window until the buffer is exactly the canvas.
      while (gl && (gl.drawingBufferWidth < canvas.width || gl.drawingBufferHeight < canvas.height)) {
        width = Math.min(width, Math.floor(gl.drawingBufferWidth / ratio));
        height = Math.min(height, Math.floor(gl.drawingBufferHeight / ratio));
        canvas.width = Math.round(width * ratio);
        canvas.height = Math.round(height * ratio);
      }
      canvas.style.width = width + 'px';
      canvas.style.height = height + 'px';
      PageWindow.width = width;
      PageWindow.height = height;
      if (GLUT.reshapeFunc) {
        {{{ makeDynCall('vii', 'GLUT.reshapeFunc') }}}(width, height);
      }
      _glutPostRedisplay();
    },

    // Resizes the drawing buffer when the ratio changes, then waits for the next change.
    followRatio: function() {
      var query = window.matchMedia('(resolution: ' + (window.devicePixelRatio || 1) + 'dppx)');
      query.addEventListener('change', function() {
        if (PageWindow.width > 0) {
          PageWindow.resize(PageWindow.width, PageWindow.height);
        }
        PageWindow.followRatio();
      }, { once: true });
    },
  },

  glutInit__deps: ['$GLUT', '$PageWindow', 'glutPostRedisplay'],
  glutInit: function() {
    GLUT.initTime = Date.now();
    PageWindow.followRatio();
    // WebKit brings a page back from its back/forward cache with the canvas
    // black and no lost context; the picture is drawn again.
    window.addEventListener('pageshow', function(event) {
      if (event.persisted) {
        _glutPostRedisplay();
      }
    });
  },

  glutInitWindowSize__deps: ['$GLUT', '$PageWindow'],
  glutInitWindowSize: function(width, height) {
    if (width > 0 && height > 0) {
      GLUT.initWindowWidth = PageWindow.width = width;
      GLUT.initWindowHeight = PageWindow.height = height;
      var canvas = Module['canvas'];
      canvas.style.width = width + 'px';
      canvas.style.height = height + 'px';
    }
  },

  glutReshapeWindow__deps: ['$PageWindow'],
  glutReshapeWindow: function(width, height) {
    if (width > 0 && height > 0) {
      PageWindow.resize(width, height);
    }
  },

  // Sizes the canvas before the first frame, as GLUT's does.
  glutMainLoop__deps: ['$PageWindow', 'glutReshapeWindow'],
  glutMainLoop: function() {
    _glutReshapeWindow(PageWindow.width || Module['canvas'].width, PageWindow.height || Module['canvas'].height);
    throw 'unwind';
  },
});
