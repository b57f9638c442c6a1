// The browser side of the web backend (linked with --js-library): the canvas, pointer and
// page events, pictures, texts, WebAudio, the store in localStorage, and the device's
// services. The C++ side (engine/web/) calls the plk_* functions below; nothing here knows
// the game.
mergeInto(LibraryManager.library, {
  $PLK__deps: ['$FS'],
  $PLK: {
    canvas: null,
    ctx: null,
    width: 0,
    height: 0,
    events: [],        // [kind, x, y] in canvas pixels; kinds in WebBackend.cpp
    images: [],        // id -> {bitmap, tints: Map} (bitmap null while decoding)
    pending: 0,        // pictures still decoding
    imagesChanged: false,
    texts: [],         // id -> {canvas, width, height}
    audio: null,
    clips: null,       // path -> AudioBuffer | Promise (made in init: this object is
    playing: null,     // written out as text when linked, so it holds no Map or Set)
    unlocked: false,
    storeWarned: false,
    urgent: null,      // runs a frame at once (the page is going away)
    resized: true,

    init: function() {
      PLK.clips = new Map();
      PLK.playing = new Set();
      var canvas = document.getElementById('canvas');
      PLK.canvas = canvas;
      PLK.ctx = canvas.getContext('2d', {alpha: false});
      PLK.fit();
      window.addEventListener('resize', PLK.fit);
      if (window.visualViewport) window.visualViewport.addEventListener('resize', PLK.fit);
      var point = function(e) {
        var r = canvas.getBoundingClientRect();
        var sx = canvas.width / (r.width || 1), sy = canvas.height / (r.height || 1);
        return [(e.clientX - r.left) * sx, (e.clientY - r.top) * sy];
      };
      var down = false;
      canvas.addEventListener('pointerdown', function(e) {
        if (!e.isPrimary) return;
        down = true;
        try { canvas.setPointerCapture(e.pointerId); } catch (err) {}
        var p = point(e);
        PLK.events.push(0, p[0], p[1]);
        e.preventDefault();
      });
      canvas.addEventListener('pointermove', function(e) {
        if (!e.isPrimary || !down) return;
        var p = point(e);
        PLK.events.push(1, p[0], p[1]);
        e.preventDefault();
      });
      var up = function(e) {
        if (!e.isPrimary || !down) return;
        down = false;
        var p = point(e);
        PLK.events.push(2, p[0], p[1]);
        e.preventDefault();
      };
      ['pointerup', 'touchend', 'keydown'].forEach(function(t) {
        window.addEventListener(t, PLK.unlockAudio, true);
      });
      canvas.addEventListener('pointerup', up);
      canvas.addEventListener('pointercancel', up);
      // No scrolling, zooming or context menu on the game's surface.
      ['touchstart', 'touchmove', 'touchend', 'gesturestart', 'dblclick', 'contextmenu']
          .forEach(function(t) {
            canvas.addEventListener(t, function(e) { e.preventDefault(); }, {passive: false});
          });
      document.addEventListener('visibilitychange', function() {
        if (document.visibilityState === 'hidden') PLK.pause(); else PLK.resume();
      });
      window.addEventListener('pagehide', PLK.pause);
      window.addEventListener('pageshow', function(e) { if (e.persisted) PLK.resume(); });
    },

    // The app going to the background: the frame runs at once, since a hidden page gets no
    // more animation frames and may be closed without notice.
    paused: false,
    pause: function() {
      if (PLK.paused) return;
      PLK.paused = true;
      PLK.events.push(11, 0, 0, 12, 0, 0);
      if (PLK.urgent) PLK.urgent();
    },
    resume: function() {
      if (!PLK.paused) return;
      PLK.paused = false;
      PLK.events.push(13, 0, 0, 10, 0, 0);
    },

    fit: function() {
      var dpr = Math.min(window.devicePixelRatio || 1, 3);
      var w = Math.max(1, Math.round(window.innerWidth * dpr));
      var h = Math.max(1, Math.round(window.innerHeight * dpr));
      if (w !== PLK.canvas.width || h !== PLK.canvas.height) {
        PLK.canvas.width = w;
        PLK.canvas.height = h;
        PLK.resized = true;
      }
      PLK.width = w;
      PLK.height = h;
    },

    // Browsers start sound only from a user gesture (for a touch, its end): the context is
    // made, or resumed, from the first ones until it runs.
    unlockAudio: function() {
      if (PLK.unlocked) return;
      try {
        if (!PLK.audio) {
          var AC = window.AudioContext || window.webkitAudioContext;
          if (!AC) { PLK.unlocked = true; return; }
          PLK.audio = new AC();
        }
        if (PLK.audio.state === 'running') PLK.unlocked = true;
        else PLK.audio.resume().then(function() { PLK.unlocked = PLK.audio.state === 'running'; }, function() {});
      } catch (err) {
        PLK.unlocked = true;
        console.warn('plinkoro: no sound: ' + err);
      }
    },

    clip: function(path) {
      var c = PLK.clips.get(path);
      if (c !== undefined || !PLK.audio) return c;
      var bytes;
      try { bytes = FS.readFile(path); } catch (err) { PLK.clips.set(path, null); return null; }
      var copy = bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength);
      var p = PLK.audio.decodeAudioData(copy).then(function(buf) {
        PLK.clips.set(path, buf);
        return buf;
      }, function(err) {
        console.warn('plinkoro: cannot decode ' + path + ': ' + err);
        PLK.clips.set(path, null);
        return null;
      });
      PLK.clips.set(path, p);
      return p;
    },

    start: function(buf, volume) {
      var src = PLK.audio.createBufferSource();
      src.buffer = buf;
      var gain = PLK.audio.createGain();
      gain.gain.value = volume;
      src.connect(gain);
      gain.connect(PLK.audio.destination);
      PLK.playing.add(src);
      Module.cuesStarted = (Module.cuesStarted || 0) + 1;  // for the page's tests
      src.onended = function() { PLK.playing.delete(src); };
      src.start();
    },

    tinted: function(img, rgb) {
      var t = img.tints.get(rgb);
      if (t) return t;
      var w = img.bitmap.width, h = img.bitmap.height;
      var c = document.createElement('canvas');
      c.width = w;
      c.height = h;
      var g = c.getContext('2d');
      g.drawImage(img.bitmap, 0, 0);
      g.globalCompositeOperation = 'multiply';
      g.fillStyle = '#' + ('000000' + rgb.toString(16)).slice(-6);
      g.fillRect(0, 0, w, h);
      g.globalCompositeOperation = 'destination-in';
      g.drawImage(img.bitmap, 0, 0);
      // A colour tween makes a new tint every frame: keep only the last few.
      if (img.tints.size >= 8) img.tints.delete(img.tints.keys().next().value);
      img.tints.set(rgb, c);
      return c;
    },

    css: function(rgb, a) {
      return 'rgba(' + ((rgb >> 16) & 255) + ',' + ((rgb >> 8) & 255) + ',' + (rgb & 255) + ',' + a + ')';
    },
  },

  plk_init__deps: ['$PLK'],
  plk_init: function() {
    PLK.init();
    Module.plk = PLK;  // for the page's tests and for looking in from the console
  },

  plk_set_urgent__deps: ['$PLK'],
  plk_set_urgent: function(fn) {
    PLK.urgent = function() { {{{ makeDynCall('v', 'fn') }}}(); };
  },

  // Canvas size in pixels, packed as width * 65536 + height.
  plk_canvas_size__deps: ['$PLK'],
  plk_canvas_size: function() {
    PLK.fit();
    return PLK.width * 65536 + PLK.height;
  },

  // Whether the canvas was resized or a picture finished decoding since the last call: the
  // whole frame has to be drawn again.
  plk_take_redraw__deps: ['$PLK'],
  plk_take_redraw: function() {
    var r = PLK.resized || PLK.imagesChanged;
    PLK.resized = false;
    PLK.imagesChanged = false;
    return r ? 1 : 0;
  },

  plk_pending_pictures__deps: ['$PLK'],
  plk_pending_pictures: function() {
    return PLK.pending;
  },

  // Copies up to `max` queued events (three floats each) to `out`; returns how many.
  plk_take_events__deps: ['$PLK'],
  plk_take_events: function(out, max) {
    var n = Math.min(max, PLK.events.length / 3);
    for (var i = 0; i < n * 3; ++i) HEAPF32[(out >> 2) + i] = PLK.events[i];
    PLK.events.splice(0, n * 3);
    return n;
  },

  // A picture from a file of the page's file system (len < 0) or from PNG bytes in memory.
  plk_image_load__deps: ['$PLK'],
  plk_image_load: function(id, ptr, len) {
    var bytes;
    try {
      bytes = len < 0 ? FS.readFile(UTF8ToString(ptr)) : HEAPU8.slice(ptr, ptr + len);
    } catch (err) {
      console.warn('plinkoro: no picture ' + UTF8ToString(ptr));
      return;
    }
    var img = {bitmap: null, tints: new Map()};
    PLK.images[id] = img;
    PLK.pending++;
    createImageBitmap(new Blob([bytes], {type: 'image/png'})).then(function(bmp) {
      PLK.pending--;
      if (PLK.images[id] !== img) { bmp.close(); return; }
      img.bitmap = bmp;
      PLK.imagesChanged = true;
    }, function(err) {
      PLK.pending--;
      console.warn('plinkoro: cannot decode a picture: ' + err);
    });
  },

  plk_image_drop__deps: ['$PLK'],
  plk_image_drop: function(id) {
    var img = PLK.images[id];
    if (img && img.bitmap) img.bitmap.close();
    delete PLK.images[id];
  },

  // Renders a text in its colour; returns its size packed as width * 65536 + height.
  plk_text_make__deps: ['$PLK'],
  plk_text_make: function(id, ptr, px, bold, spacing, align, wrap, rgb) {
    var s = UTF8ToString(ptr);
    var font = (bold ? 'bold ' : '') + px + 'px system-ui, -apple-system, "Segoe UI", Roboto, ' +
        '"Noto Sans", "Noto Sans CJK SC", "PingFang SC", "Microsoft YaHei", sans-serif';
    var c = document.createElement('canvas');
    var g = c.getContext('2d');
    g.font = font;
    if (spacing && 'letterSpacing' in g) g.letterSpacing = spacing + 'px';
    // Lines: the text's own breaks, then words (or single characters of scripts without
    // spaces) wrapped at the width.
    var lines = [];
    s.split('\n').forEach(function(para) {
      if (!(wrap > 0) || g.measureText(para).width <= wrap) { lines.push(para); return; }
      var parts = para.match(/[\u2E80-\u9FFF\uF900-\uFAFF\uFF00-\uFFEF]|[^\s\u2E80-\u9FFF\uF900-\uFAFF\uFF00-\uFFEF]+|\s+/g) || [];
      var line = '';
      parts.forEach(function(p) {
        var next = line + p;
        if (line && g.measureText(next).width > wrap) {
          lines.push(line.replace(/\s+$/, ''));
          line = p.replace(/^\s+/, '');
        } else {
          line = next;
        }
      });
      lines.push(line);
    });
    var lineH = Math.ceil(px * 1.2);
    var w = 1;
    lines.forEach(function(l) { w = Math.max(w, Math.ceil(g.measureText(l).width)); });
    w += 2;
    var h = Math.max(1, lineH * lines.length);
    c.width = w;
    c.height = h;
    g.font = font;
    if (spacing && 'letterSpacing' in g) g.letterSpacing = spacing + 'px';
    g.fillStyle = PLK.css(rgb, 1);
    g.textBaseline = 'middle';
    g.textAlign = align === 0 ? 'left' : align === 2 ? 'right' : 'center';
    var x = align === 0 ? 1 : align === 2 ? w - 1 : w / 2;
    lines.forEach(function(l, i) { g.fillText(l, x, i * lineH + lineH / 2); });
    PLK.texts[id] = {canvas: c, width: w, height: h};
    return w * 65536 + h;
  },

  plk_text_drop__deps: ['$PLK'],
  plk_text_drop: function(id) {
    delete PLK.texts[id];
  },

  // Draws `count` commands of 20 floats each (see WebDrawer.h) where they meet the `areas`
  // (four floats each: x0, y0, x1, y1); no areas: the whole canvas.
  plk_draw__deps: ['$PLK'],
  plk_draw: function(cmds, count, areas, areaCount) {
    var g = PLK.ctx;
    var F = HEAPF32, base = cmds >> 2, ab = areas >> 2;
    g.setTransform(1, 0, 0, 1, 0, 0);
    g.save();
    var rects = [];
    if (areaCount > 0) {
      g.beginPath();
      for (var i = 0; i < areaCount; ++i) {
        var r = [F[ab + i * 4], F[ab + i * 4 + 1], F[ab + i * 4 + 2], F[ab + i * 4 + 3]];
        rects.push(r);
        g.rect(r[0], r[1], r[2] - r[0], r[3] - r[1]);
      }
      g.clip();
    }
    // For measurements: frames drawn, how many whole, and the pixels cleared and redrawn.
    var st = Module.drawStats || (Module.drawStats = {frames: 0, whole: 0, pixels: 0});
    st.frames++;
    if (!rects.length) {
      st.whole++;
      st.pixels += PLK.width * PLK.height;
    }
    rects.forEach(function(r) { st.pixels += (r[2] - r[0]) * (r[3] - r[1]); });
    g.globalAlpha = 1;
    g.fillStyle = '#000';
    g.fillRect(0, 0, PLK.width, PLK.height);
    g.imageSmoothingEnabled = true;
    g.imageSmoothingQuality = 'low';
    // The canvas's own clip is the letterbox: a command clipped to anything else (a scroll
    // view) gets a clip of its own.
    var fx0 = F[base + 16], fy0 = F[base + 17], fx1 = F[base + 18], fy1 = F[base + 19];
    for (var k = 0; k < count; ++k) {
      var o = base + k * 20;
      var bx0 = F[o + 12], by0 = F[o + 13], bx1 = F[o + 14], by1 = F[o + 15];
      if (rects.length) {
        var hit = false;
        for (var j = 0; j < rects.length && !hit; ++j) {
          var a = rects[j];
          hit = bx0 < a[2] && bx1 > a[0] && by0 < a[3] && by1 > a[1];
        }
        if (!hit) continue;
      }
      var kind = F[o], id = F[o + 1], rgb = F[o + 2], alpha = F[o + 3];
      var cx0 = F[o + 16], cy0 = F[o + 17], cx1 = F[o + 18], cy1 = F[o + 19];
      var own = cx0 !== fx0 || cy0 !== fy0 || cx1 !== fx1 || cy1 !== fy1;
      if (own) {
        g.save();
        g.setTransform(1, 0, 0, 1, 0, 0);
        g.beginPath();
        g.rect(cx0, cy0, cx1 - cx0, cy1 - cy0);
        g.clip();
      }
      g.setTransform(F[o + 4], F[o + 5], F[o + 6], F[o + 7], F[o + 8], F[o + 9]);
      g.globalAlpha = alpha;
      if (kind === 0) {
        var img = PLK.images[id];
        if (img && img.bitmap)
          g.drawImage(rgb === 0xffffff ? img.bitmap : PLK.tinted(img, rgb), 0, 0, 1, 1);
      } else if (kind === 1) {
        g.fillStyle = PLK.css(rgb, 1);
        g.fillRect(0, 0, 1, 1);
      } else if (kind === 2) {
        var t = PLK.texts[id];
        if (t) g.drawImage(t.canvas, 0, 0, 1, 1);
      } else if (kind === 3) {
        var grad = g.createRadialGradient(0.5, 0.5, 0, 0.5, 0.5, 0.5);
        grad.addColorStop(0, PLK.css(rgb, 1));
        grad.addColorStop(1, PLK.css(rgb, 0));
        g.fillStyle = grad;
        g.fillRect(0, 0, 1, 1);
      }
      if (own) g.restore();
    }
    g.restore();
  },

  // The canvas as PNG bytes into a file of the page's file system.
  plk_capture__deps: ['$PLK'],
  plk_capture: function(ptr) {
    try {
      var url = PLK.canvas.toDataURL('image/png');
      var bin = atob(url.slice(url.indexOf(',') + 1));
      var bytes = new Uint8Array(bin.length);
      for (var i = 0; i < bin.length; ++i) bytes[i] = bin.charCodeAt(i);
      FS.writeFile(UTF8ToString(ptr), bytes);
      return 1;
    } catch (err) {
      console.warn('plinkoro: no screenshot: ' + err);
      return 0;
    }
  },

  plk_audio_play__deps: ['$PLK'],
  plk_audio_play: function(ptr, volume) {
    if (!PLK.audio || PLK.audio.state !== 'running') return;
    var path = UTF8ToString(ptr);
    var c = PLK.clip(path);
    if (!c) return;
    if (c instanceof Promise) {
      // First use: decoded now, played if that is quick enough to still go with its cue.
      var asked = performance.now();
      c.then(function(buf) { if (buf && performance.now() - asked < 150) PLK.start(buf, volume); });
      return;
    }
    PLK.start(c, volume);
  },

  plk_audio_stop_all__deps: ['$PLK'],
  plk_audio_stop_all: function() {
    PLK.playing.forEach(function(s) { try { s.stop(); } catch (err) {} });
    PLK.playing.clear();
  },

  // Decodes clips ahead of their first cue (once sound is unlocked).
  plk_audio_preload__deps: ['$PLK'],
  plk_audio_preload: function(ptr) {
    var path = UTF8ToString(ptr);
    var go = function() {
      if (!PLK.audio) return false;
      PLK.clip(path);
      return true;
    };
    if (go()) return;
    var later = function() { if (go()) ['pointerup', 'touchend', 'keydown'].forEach(function(t) { window.removeEventListener(t, later, true); }); };
    ['pointerup', 'touchend', 'keydown'].forEach(function(t) { window.addEventListener(t, later, true); });
  },

  // The store: one item holds every value, so a commit is one atomic write.
  plk_store_read: function(keyPtr) {
    var s = null;
    try { s = window.localStorage.getItem(UTF8ToString(keyPtr)); } catch (err) { s = null; }
    if (s === null) return 0;
    var n = lengthBytesUTF8(s) + 1;
    var p = _malloc(n);
    stringToUTF8(s, p, n);
    return p;
  },

  // 1 written; 0 refused (full, or storage switched off), with the reason in the console.
  plk_store_write__deps: ['$PLK'],
  plk_store_write: function(keyPtr, valuePtr) {
    try {
      window.localStorage.setItem(UTF8ToString(keyPtr), UTF8ToString(valuePtr));
      return 1;
    } catch (err) {
      if (!PLK.storeWarned) console.warn('plinkoro: the browser refuses to keep the save: ' + err);
      PLK.storeWarned = true;
      return 0;
    }
  },

  plk_store_remove: function(keyPtr) {
    try { window.localStorage.removeItem(UTF8ToString(keyPtr)); } catch (err) {}
  },

  plk_vibrate: function(ms) {
    try { if (navigator.vibrate) navigator.vibrate(ms); } catch (err) {}
  },

  plk_open_url: function(ptr) {
    var url = UTF8ToString(ptr);
    try { window.open(url, '_blank', 'noopener'); } catch (err) {}
  },

  plk_share: function(textPtr, picturePtr) {
    var text = UTF8ToString(textPtr), pic = UTF8ToString(picturePtr);
    if (!navigator.share) { console.log('plinkoro: share: ' + text); return; }
    var data = {text: text};
    try {
      if (pic) {
        var file = new File([FS.readFile(pic)], pic.split('/').pop(), {type: 'image/png'});
        if (navigator.canShare && navigator.canShare({files: [file]})) data.files = [file];
      }
    } catch (err) {}
    navigator.share(data).catch(function(err) { console.log('plinkoro: not shared: ' + err); });
  },

  // The browser's preferred language tag into `out` (at most `max` bytes).
  plk_language: function(out, max) {
    var lang = (navigator.languages && navigator.languages[0]) || navigator.language || 'en';
    stringToUTF8(lang, out, max);
  },

  // Tells the page about start-up: 1 first frame drawn, 2 the first frame with every picture.
  plk_milestone: function(which) {
    if (typeof Module.onMilestone === 'function') Module.onMilestone(which);
  },

  // A finished run's state line (the page's automation reads it).
  plk_state_line: function(ptr, final) {
    var s = UTF8ToString(ptr);
    if (typeof Module.onStateLine === 'function') Module.onStateLine(s, !!final);
  },
});
