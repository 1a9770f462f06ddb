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

// The resources the main menu does not need come in a second package, fetched once the menu
// shows (the page calls this at its first frame): pelmora-rest.json lists each file and where
// its bytes lie in pelmora-rest.data. The files are added under /resources as the first
// package's are, then the game is told; until then its loading screen waits. A failed fetch is
// tried again, later each time, for as long as the page is open (the loading screen, if shown,
// just holds).
Module['pelmoraFetchRest'] = function () {
  if (Module['pelmoraRest']) return;
  var rest = Module['pelmoraRest'] = { arrived: false, tries: 0 };
  var fetchBytes = function (url, as) {
    return fetch(url).then(function (response) {
      if (!response.ok) throw new Error(url + ': HTTP status ' + response.status);
      return as === 'json' ? response.json() : response.arrayBuffer();
    });
  };
  var mount = function (list, data) {
    if (data.byteLength !== list['remote_package_size'])
      throw new Error('pelmora-rest.data holds ' + data.byteLength + ' bytes, its list says ' +
                      list['remote_package_size']);
    var bytes = new Uint8Array(data);
    list['files'].forEach(function (file) {
      var name = file['filename'];
      var slash = name.lastIndexOf('/');
      FS.mkdirTree(name.slice(0, slash));
      // The file system keeps the slice of the fetched bytes as the file's contents (no copy).
      FS.createDataFile(name.slice(0, slash), name.slice(slash + 1),
                        bytes.subarray(file['start'], file['end']), true, true, true);
    });
  };
  var attempt = function () {
    rest.tries += 1;
    Promise.all([fetchBytes('pelmora-rest.json', 'json'), fetchBytes('pelmora-rest.data')])
      .then(function (got) {
        mount(got[0], got[1]);
        rest.arrived = true;
        Module['_pelmora_rest_arrived']();
      })
      .catch(function (error) {
        var wait = Math.min(30, Math.pow(2, rest.tries - 1));
        console.warn('[warn] web: the rest of the resources did not arrive (' + error.message +
                     '); trying again in ' + wait + ' s');
        setTimeout(attempt, wait * 1000);
      });
  };
  attempt();
};
