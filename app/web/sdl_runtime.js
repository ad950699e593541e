// The runtime helpers that SDL's audio calls from its own JavaScript; a library built outside
// emscripten's ports does not ask for them itself.
mergeInto(LibraryManager.library, {
  squish_sdl_runtime__deps: ['$autoResumeAudioContext', '$dynCall'],
  squish_sdl_runtime: function() {},
});
