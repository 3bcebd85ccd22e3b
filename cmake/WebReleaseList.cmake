# Run by the browser build (cmake -P) once the release folder is complete: writes
# krellix-release.js there, the release's files with their sizes and a name that changes with
# any of their bytes. The page shows its first download's progress from the sizes; the
# offline copy is kept under the name.
# -DRELEASE=<folder> -DFILES=<name;name;...>
set(names "")
set(sizes "")
foreach(f IN LISTS FILES)
  file(SIZE ${RELEASE}/${f} size)
  file(SHA256 ${RELEASE}/${f} hash)
  string(APPEND names "${f} ${hash}\n")
  string(APPEND sizes "\n    '${f}': ${size},")
endforeach()
string(SHA256 name "${names}")
string(SUBSTRING ${name} 0 16 name)
file(WRITE ${RELEASE}/krellix-release.js.new
"// Made by the build: the release's files with their sizes, under a name that changes with any
// of their bytes.
self.krellixRelease = {
  name: '${name}',
  files: {${sizes}
  },
};
")
file(COPY_FILE ${RELEASE}/krellix-release.js.new ${RELEASE}/krellix-release.js ONLY_IF_DIFFERENT)
file(REMOVE ${RELEASE}/krellix-release.js.new)
