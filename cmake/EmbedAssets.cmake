# Builds the asset store's contents into the program: an assembler file that places each file's
# bytes with .incbin, and a table of paths in registration order, both from the manifest
# (krellix_read_manifest, cmake/AssetManifest.cmake). A changed asset rebuilds.
# REPLACE <path> <file> ... builds a variant in which those entries hold other bytes (the tests'
# damaged assets); LEAVE_OUT <path> ... one without those entries (the browser's, which fetches
# them apart).
function(krellix_embed_assets target asset_dir)
  cmake_parse_arguments(PARSE_ARGV 2 EMBED "" "" "REPLACE;LEAVE_OUT")
  set(gen_dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_gen)
  # Read-only data in the program's own format: ELF on Linux, PE on Windows.
  set(asm "#ifdef _WIN32\n\t.section .rdata,\"dr\"\n#else\n\t.section .rodata\n#endif\n")
  # WebAssembly objects keep each symbol in a data section of its own, with its size.
  set(wasm "")
  set(decls "")
  set(rows "")
  set(files "")
  set(i 0)
  foreach(p IN LISTS manifest_path)
    if(p IN_LIST EMBED_LEAVE_OUT)
      continue()
    endif()
    set(file ${asset_dir}/${p})
    list(FIND EMBED_REPLACE ${p} at)
    if(at GREATER_EQUAL 0)
      math(EXPR at "${at} + 1")
      list(GET EMBED_REPLACE ${at} file)
    endif()
    list(APPEND files ${file})
    string(APPEND asm "\t.balign 16\n\t.global krellix_asset_${i}\nkrellix_asset_${i}:\n")
    string(APPEND asm "\t.incbin \"${file}\"\n\t.global krellix_asset_${i}_end\nkrellix_asset_${i}_end:\n")
    set(sym krellix_asset_${i})
    string(APPEND wasm "\t.section .rodata.${sym},\"\",@\n\t.p2align 4\n\t.globl ${sym}\n${sym}:\n")
    string(APPEND wasm "\t.incbin \"${file}\"\n\t.size ${sym}, . - ${sym}\n")
    string(APPEND wasm "\t.globl ${sym}_end\n${sym}_end:\n\t.size ${sym}_end, 0\n")
    string(APPEND decls "extern const uint8_t krellix_asset_${i}[];\nextern const uint8_t krellix_asset_${i}_end[];\n")
    string(APPEND rows "    {\"${p}\", krellix_asset_${i}, static_cast<size_t>(krellix_asset_${i}_end - krellix_asset_${i})},\n")
    math(EXPR i "${i} + 1")
  endforeach()
  string(APPEND asm "#ifdef __ELF__\n\t.section .note.GNU-stack,\"\",@progbits\n#endif\n")
  set(asm "#ifdef __wasm__\n${wasm}#else\n${asm}#endif\n")
  file(WRITE ${gen_dir}/assets.S.in "${asm}")
  configure_file(${gen_dir}/assets.S.in ${gen_dir}/assets.S COPYONLY)
  file(WRITE ${gen_dir}/assets_table.cpp.in
"// Generated at build time: the program's embedded files in registration order.
#include <cstddef>
#include <cstdint>
#include \"platform/files/assets.h\"
extern \"C\" {
${decls}}
namespace platform {
std::span<const EmbeddedAsset> EmbeddedAssets() {
  static const EmbeddedAsset table[] = {
${rows}  };
  return table;
}
}  // namespace platform
")
  configure_file(${gen_dir}/assets_table.cpp.in ${gen_dir}/assets_table.cpp COPYONLY)
  add_library(${target} STATIC ${gen_dir}/assets.S ${gen_dir}/assets_table.cpp)
  set_source_files_properties(${gen_dir}/assets.S PROPERTIES OBJECT_DEPENDS "${files}")
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src)
endfunction()
