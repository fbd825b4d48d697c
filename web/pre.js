// Runs before the module starts: the player's folder is kept in the browser's IndexedDB, read in
// before main so the store opens on what the last visit wrote.
//
// One game per browser profile: two tabs would each write the progress of their own memory over
// the other's. The page holds a Web Lock for its whole life; a second tab says so and waits, and
// reads the folder in only once the first is closed, so it goes on from what that one won.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  ENV.XDG_DATA_HOME = '/data';
  FS.mkdir('/data');
  FS.mount(IDBFS, {}, '/data');
  addRunDependency('cascade-data');
  function readIn() {
    Module.cascadeWaiting = '';
    if (Module.setStatus) Module.setStatus('');
    FS.syncfs(true, function (error) {
      if (error) console.warn('Cascade: the saved progress could not be read (' + error + '); starting afresh');
      removeRunDependency('cascade-data');
    });
  }
  if (!navigator.locks) {
    console.warn('Cascade: this browser cannot keep a second tab from playing at the same time');
    readIn();
    return;
  }
  var held = function () { return new Promise(function () {}); };  // let go of when the page goes
  navigator.locks.request('cascade-data', {ifAvailable: true}, function (lock) {
    if (lock) {
      readIn();
      return held();
    }
    Module.cascadeWaiting = 'Cascade is open in another tab or window; it goes on here once that one is closed';
    console.warn('Cascade: ' + Module.cascadeWaiting);
    if (Module.setStatus) Module.setStatus('');
    navigator.locks.request('cascade-data', function () {
      readIn();
      return held();
    });
  });
});

// Writing the folder back: one sync at a time, another queued if a write came in meanwhile.
// cascadeSaving() tells whether a write is still on its way to IndexedDB.
(function () {
  var running = false, again = false;
  function run() {
    running = true;
    again = false;
    FS.syncfs(false, function (error) {
      running = false;
      if (error) console.warn('Cascade: progress not saved in the browser (' + error + ')');
      if (again) run();
    });
  }
  Module.cascadePersist = function () {
    if (running) again = true;
    else run();
  };
  Module.cascadeSaving = function () { return running || again; };
})();

// When the first frame was drawn, in milliseconds since the page began to load.
Module.postMainLoop = function () {
  if (!Module.cascadeFirstFrame) Module.cascadeFirstFrame = performance.now();
};

// A tab put away may be closed next: write what is pending.
document.addEventListener('visibilitychange', function () {
  if (document.visibilityState === 'hidden' && Module.cascadePersist && typeof FS !== 'undefined') Module.cascadePersist();
});

// The safe area's insets (top, right, bottom, left) in CSS pixels, from the page's probe element,
// written as four doubles at `address`.
Module.cascadeSafeArea = function (address) {
  var probe = document.getElementById('safe-area');
  if (!probe) return;
  var style = getComputedStyle(probe);
  var sides = ['paddingTop', 'paddingRight', 'paddingBottom', 'paddingLeft'];
  for (var i = 0; i < 4; ++i) HEAPF64[(address >> 3) + i] = parseFloat(style[sides[i]]) || 0;
};

// Browsers start sound only from a gesture, and a touch counts as one when the finger lifts
// (touchend), not when it lands: emscripten's own helper listens once for touchstart only, which
// leaves a phone silent. Resume SDL's audio context on any of these, as often as needed.
(function () {
  function resume() {
    var sdl = Module['SDL2'];
    if (sdl && sdl.audioContext && sdl.audioContext.state !== 'running') sdl.audioContext.resume();
  }
  ['touchend', 'pointerup', 'pointerdown', 'mousedown', 'keydown'].forEach(function (name) {
    window.addEventListener(name, resume, {capture: true, passive: true});
  });
})();
