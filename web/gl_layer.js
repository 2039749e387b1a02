// The web build's GL: the fixed-function calls the program makes, and no
// others, over WebGL 1. Linked with --js-library in place of Emscripten's GL,
// so a call to any other GL function fails at link time as an undefined
// symbol.
//
// Covered: glClearColor, glClear; glMatrixMode, glLoadIdentity and glOrtho
// on the projection and modelview matrices; glColor3f; glBegin(GL_POLYGON),
// glVertex2f and glEnd for a convex polygon (drawn as a triangle fan from its
// first corner, which covers the same pixels); glFlush; glViewport, in the
// window's units (CSS pixels), scaled to the drawing buffer's real size.
// Not covered: every other GL call, every other primitive, the matrix stack,
// lighting, textures, depth, blending, glGetError and display lists.
//
// The context is created here for the page's toolkit (glut_window.js). When
// it is lost it is kept restorable, and once restored the state is rebuilt
// and the window redrawn. Without WebGL, or with a shader that does not
// compile or link, creating the window (or restoring it) throws, which the
// page reports.

mergeInto(LibraryManager.library, {
  $GL: {
    // The GL enums the program passes, as <GL/gl.h> defines them.
    MODELVIEW: 0x1700,
    PROJECTION: 0x1701,
    POLYGON: 0x0009,

    gl: null,
    canvas: null,
    matrixLocation: null,
    colorLocation: null,
    // Column-major 4 x 4 matrices, by the MODELVIEW and PROJECTION enums.
    matrices: {},
    currentMatrix: 0x1700, // MODELVIEW, as in GL
    clearColor: [0, 0, 0, 0],
    color: [1, 1, 1, 1],
    viewport: null, // [x, y, width, height] in the window's units
    // The window's size in CSS pixels, which the toolkit sets.
    windowWidth: 0,
    windowHeight: 0,
    vertices: [],

    // Creates the canvas's context; redraw is called once a lost context is restored.
    createContext: function(canvas, redraw) {
      // No extensions are enabled: none is needed, and enabling them costs
      // the first frame. The drawing buffer is kept once shown, since the
      // page draws only when asked and Firefox prints the buffer as it is.
      var gl = canvas.getContext('webgl', {
        'alpha': false, 'depth': false, 'stencil': false, 'antialias': false, 'preserveDrawingBuffer': true,
      });
      if (!gl) {
        throw new Error('this browser offers no WebGL');
      }
      GL.gl = gl;
      GL.canvas = canvas;
      GL.matrices[GL.MODELVIEW] = GL.identity();
      GL.matrices[GL.PROJECTION] = GL.identity();
      // Without preventDefault the browser never offers the context back.
      canvas.addEventListener('webglcontextlost', function(event) { event.preventDefault(); }, false);
      canvas.addEventListener('webglcontextrestored', function() {
        GL.setUp();
        redraw();
      }, false);
      GL.setUp();
    },

  identity: function() {
      return [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1];
    },

    // The shaders, the vertex buffer and the state that lives in the context:
    // at creation, and again once a lost context is restored.
    setUp: function() {
      var gl = GL.gl;
      var shaders = [];
      var shader = function(type, source) {
        var made = gl.createShader(type);
        gl.shaderSource(made, source);
        gl.compileShader(made);
        gl.attachShader(program, made);
        shaders.push(made);
      };
      var program = gl.createProgram();
      shader(gl.VERTEX_SHADER,
        'attribute vec2 corner; uniform mat4 matrix;' +
        'void main() { gl_Position = matrix * vec4(corner, 0.0, 1.0); }');
      shader(gl.FRAGMENT_SHADER,
        'precision mediump float; uniform vec4 color; void main() { gl_FragColor = color; }');
      gl.bindAttribLocation(program, 0, 'corner');
      gl.linkProgram(program);
      // The link fails when a shader did not compile, so its status alone is
      // asked (each question waits for the GPU). A context lost meanwhile
      // fails it too, and is set up again once restored.
      if (!gl.getProgramParameter(program, gl.LINK_STATUS) && !gl.isContextLost()) {
        var logs = shaders.map(function(made) { return gl.getShaderInfoLog(made); });
        logs.push(gl.getProgramInfoLog(program));
        throw new Error('its shaders did not build: ' + logs.join(' ').trim());
      }
      gl.useProgram(program);
      GL.matrixLocation = gl.getUniformLocation(program, 'matrix');
      GL.colorLocation = gl.getUniformLocation(program, 'color');
      gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
      gl.enableVertexAttribArray(0);
      gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);
      gl.clearColor.apply(gl, GL.clearColor);
      GL.applyViewport();
    },

    // The viewport is given in the window's units; the drawing buffer may
    // have more pixels (device pixels) or fewer (the browser's limit).
    applyViewport: function() {
      var gl = GL.gl;
      var box = GL.viewport;
      if (!gl || !box || !GL.windowWidth) {
        return;
      }
      var x = gl.drawingBufferWidth / GL.windowWidth;
      var y = gl.drawingBufferHeight / GL.windowHeight;
      gl.viewport(Math.round(box[0] * x), Math.round(box[1] * y), Math.round(box[2] * x), Math.round(box[3] * y));
    },
  },

  glClearColor__deps: ['$GL'],
  glClearColor: function(red, green, blue, alpha) {
    GL.clearColor = [red, green, blue, alpha];
    if (GL.gl) {
      GL.gl.clearColor(red, green, blue, alpha);
    }
  },

  glClear__deps: ['$GL'],
  glClear: function(mask) {
    if (GL.gl) {
      GL.gl.clear(mask);
    }
  },

  glViewport__deps: ['$GL'],
  glViewport: function(x, y, width, height) {
    GL.viewport = [x, y, width, height];
    GL.applyViewport();
  },

  glMatrixMode__deps: ['$GL'],
  glMatrixMode: function(mode) {
    GL.currentMatrix = mode;
  },

  glLoadIdentity__deps: ['$GL'],
  glLoadIdentity: function() {
    GL.matrices[GL.currentMatrix] = GL.identity();
  },

  // Multiplies the current matrix by the orthographic projection.
  glOrtho__deps: ['$GL'],
  glOrtho: function(left, right, bottom, top, near, far) {
    var m = GL.matrices[GL.currentMatrix];
    var sx = 2 / (right - left);
    var sy = 2 / (top - bottom);
    var sz = -2 / (far - near);
    var tx = -(right + left) / (right - left);
    var ty = -(top + bottom) / (top - bottom);
    var tz = -(far + near) / (far - near);
    for (var row = 0; row < 4; row++) {
      var c0 = m[row];
      var c1 = m[4 + row];
      var c2 = m[8 + row];
      m[row] = c0 * sx;
      m[4 + row] = c1 * sy;
      m[8 + row] = c2 * sz;
      m[12 + row] += c0 * tx + c1 * ty + c2 * tz;
    }
  },

  glColor3f__deps: ['$GL'],
  glColor3f: function(red, green, blue) {
    GL.color = [red, green, blue, 1];
  },

  glBegin__deps: ['$GL'],
  glBegin: function(mode) {
    if (mode != GL.POLYGON) {
      throw new Error('glBegin: only GL_POLYGON is drawn here, not mode ' + mode);
    }
    GL.vertices = [];
  },

  glVertex2f__deps: ['$GL'],
  glVertex2f: function(x, y) {
    GL.vertices.push(x, y);
  },

  glEnd__deps: ['$GL'],
  glEnd: function() {
    var gl = GL.gl;
    if (!gl) {
      return;
    }
    var p = GL.matrices[GL.PROJECTION];
    var v = GL.matrices[GL.MODELVIEW];
    var matrix = [];
    for (var column = 0; column < 4; column++) {
      for (var row = 0; row < 4; row++) {
        var sum = 0;
        for (var k = 0; k < 4; k++) {
          sum += p[k * 4 + row] * v[column * 4 + k];
        }
        matrix.push(sum);
      }
    }
    gl.uniformMatrix4fv(GL.matrixLocation, false, matrix);
    gl.uniform4fv(GL.colorLocation, GL.color);
    gl.bufferData(gl.ARRAY_BUFFER, new Float32Array(GL.vertices), gl.STREAM_DRAW);
    gl.drawArrays(gl.TRIANGLE_FAN, 0, GL.vertices.length / 2);
  },

  glFlush__deps: ['$GL'],
  glFlush: function() {
    if (GL.gl) {
      GL.gl.flush();
    }
  },
});
