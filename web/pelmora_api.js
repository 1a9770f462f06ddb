// What the page (and its tests) may ask the running game, added to emscripten's Module.
Module['pelmoraDump'] = function () {
  return UTF8ToString(Module['_pelmora_dump']());
};
Module['pelmoraFrames'] = function () {
  return Module['_pelmora_frames']();
};
Module['pelmoraShowStats'] = function (show) {
  Module['_pelmora_show_stats'](show ? 1 : 0);
};
