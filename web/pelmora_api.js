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

// The resources come in two packages, each a pelmora*.data holding the files' bytes one after
// the other and a pelmora*.json listing each file and where its bytes lie (emscripten's file
// packager writes both). The files are added under /resources.
//
// The first package (pelmora.data) is what the main menu needs: the page fetches it with the code
// (Module.pelmoraFirstPackage, a promise of [list, data]) and the game's main() waits for it.
// The rest (pelmora-rest.data) is fetched once the menu shows (the page calls pelmoraFetchRest at
// its first frame), then the game is told; until then its loading screen waits.
// A failed fetch is tried again, later each time, for as long as the page is open: before the
// first package the page keeps its loading cover, before the rest the loading screen just holds.
var pelmoraFetchPackage = function (name) {
  var fetchBytes = function (url, as) {
    return fetch(url).then(function (response) {
      if (!response.ok) throw new Error(url + ': HTTP status ' + response.status);
      return as === 'json' ? response.json() : response.arrayBuffer();
    });
  };
  return Promise.all([fetchBytes(name + '.json', 'json'), fetchBytes(name + '.data')]);
};

// `again`: an earlier attempt may have made some of the files already; they are made anew.
var pelmoraMountPackage = function (name, list, data, again) {
  if (data.byteLength !== list['remote_package_size'])
    throw new Error(name + '.data holds ' + data.byteLength + ' bytes, its list says ' +
                    list['remote_package_size']);
  var bytes = new Uint8Array(data);
  list['files'].forEach(function (file) {
    var path = file['filename'];
    var slash = path.lastIndexOf('/');
    FS.mkdirTree(path.slice(0, slash));
    if (again && FS.analyzePath(path).exists) FS.unlink(path);
    // The file system keeps the slice of the fetched bytes as the file's contents (no copy).
    FS.createDataFile(path.slice(0, slash), path.slice(slash + 1),
                      bytes.subarray(file['start'], file['end']), true, true, true);
  });
};

// Mounts package `name` from `first` (a promise of [list, data]) or, when that fails, from
// fetches of its own until one works; then calls `done`.
var pelmoraLoadPackage = function (name, first, done) {
  var tries = 0;
  var attempt = function (got) {
    tries += 1;
    got.then(function (parts) {
      pelmoraMountPackage(name, parts[0], parts[1], tries > 1);
      done();
    }).catch(function (error) {
      var wait = Math.min(30, Math.pow(2, tries - 1));
      console.warn('[warn] web: ' + name + '.data did not arrive (' + error.message +
                   '); trying again in ' + wait + ' s');
      if (Module['pelmoraRetrying']) Module['pelmoraRetrying'](name, wait);
      setTimeout(function () { attempt(pelmoraFetchPackage(name)); }, wait * 1000);
    });
  };
  attempt(first || pelmoraFetchPackage(name));
};

// The game's main() runs once the first package is in place. Files can be made only once the
// code is instantiated (the file system copies into its memory), so the package is mounted just
// before main(), and main() waits for it if it is still on its way.
addOnPreRun(function () {
  addRunDependency('pelmora.data');
  pelmoraLoadPackage('pelmora', Module['pelmoraFirstPackage'], function () {
    removeRunDependency('pelmora.data');
  });
});

Module['pelmoraFetchRest'] = function () {
  if (Module['pelmoraRest']) return;
  var rest = Module['pelmoraRest'] = { arrived: false };
  pelmoraLoadPackage('pelmora-rest', null, function () {
    rest.arrived = true;
    Module['_pelmora_rest_arrived']();
  });
};
