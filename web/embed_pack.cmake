# Writes OUT, a C++ source that holds the files FILES (a ;-list) as the
# demo pack the viewer's page starts with: each file's name and bytes, in
# the program's WebAssembly, so that the page loads no data file beside it.
#
#   cmake -DOUT=demo_pack.cpp -DFILES="a.ANS;b.ANS" -P embed_pack.cmake
set(text "// Made by web/embed_pack.cmake from the demo pack's files: not to be edited.\n")
string(APPEND text "#include \"web/demo_pack.h\"\n\nnamespace zelk_web {\n\nnamespace {\n\n")
set(entries "")
set(i 0)
foreach(file ${FILES})
  get_filename_component(name ${file} NAME)
  file(READ ${file} hex HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR size "${digits} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(APPEND text "const unsigned char file${i}[] = {${bytes}};\n")
  string(APPEND entries "    {\"${name}\", file${i}, ${size}},\n")
  math(EXPR i "${i} + 1")
endforeach()
string(APPEND text "\n}  // namespace\n\nconst std::vector<EmbeddedFile>& demo_pack() {\n")
string(APPEND text "  static const std::vector<EmbeddedFile> files = {\n${entries}  };\n  return files;\n}\n\n}  // namespace zelk_web\n")
file(WRITE ${OUT}.part "${text}")
file(RENAME ${OUT}.part ${OUT})
