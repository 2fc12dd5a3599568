# The result page's own face: Noto Sans CJK JP from Debian's fonts-noto-cjk, copied at build
# time by page_font.py (hb-subset, fontTools) into "Pelmora Sans JP", whose glyphs each stand
# for one character, so that the PDF page's text reads back as written. The two weights the
# page uses are compiled into the program as resources under :/pelmora/fonts, the same on Linux
# and Windows: nothing to install or ship beside it, nothing to look up at run time. The copy
# stays under the SIL Open Font License of the original, which its name table keeps with the
# copyright; its own name keeps it apart from the system's Noto Sans CJK JP (and off the Noto
# trademark).
#
#   pelmora_add_page_fonts(TARGET)
#     adds the resources to TARGET, a library of the calling directory; they are linked in
#     where Q_INIT_RESOURCE(pelmora_page_fonts) is called. About 9 MB, a second or two to make.

# Debian's own python3, which python3-fonttools extends (a python3 earlier in PATH may lack it).
find_program(PELMORA_FONT_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
find_program(PELMORA_HB_SUBSET hb-subset NO_CMAKE_FIND_ROOT_PATH)

function(pelmora_add_page_fonts target)
  set(script ${PROJECT_SOURCE_DIR}/cmake/page_font.py)
  if(NOT PELMORA_FONT_PYTHON)
    message(FATAL_ERROR "the page fonts need /usr/bin/python3 (python3-fonttools)")
  endif()
  execute_process(COMMAND ${PELMORA_FONT_PYTHON} -c "import fontTools"
    RESULT_VARIABLE no_fonttools OUTPUT_QUIET ERROR_QUIET)
  if(no_fonttools)
    message(FATAL_ERROR "the page fonts need fontTools: apt-get install python3-fonttools")
  endif()
  if(NOT PELMORA_HB_SUBSET)
    message(FATAL_ERROR "the page fonts need hb-subset: apt-get install libharfbuzz-bin")
  endif()

  set(dir ${CMAKE_CURRENT_BINARY_DIR}/page_fonts)
  set(entries "")
  foreach(weight IN ITEMS Regular Bold)
    find_file(PELMORA_NOTO_CJK_${weight} NotoSansCJK-${weight}.ttc
      PATHS /usr/share/fonts/opentype/noto NO_CMAKE_FIND_ROOT_PATH)
    if(NOT PELMORA_NOTO_CJK_${weight})
      message(FATAL_ERROR "no NotoSansCJK-${weight}.ttc: apt-get install fonts-noto-cjk")
    endif()
    set(font ${dir}/PelmoraSansJP-${weight}.otf)
    add_custom_command(OUTPUT ${font}
      COMMAND ${CMAKE_COMMAND} -E env HB_SUBSET=${PELMORA_HB_SUBSET} ${PELMORA_FONT_PYTHON} ${script}
              ${PELMORA_NOTO_CJK_${weight}} "Noto Sans CJK JP" "Pelmora Sans JP" ${font}
      DEPENDS ${script} ${PELMORA_NOTO_CJK_${weight}}
      COMMENT "Making the page font PelmoraSansJP-${weight}.otf"
      VERBATIM)
    string(APPEND entries "    <file alias=\"PelmoraSansJP-${weight}.otf\">${font}</file>\n")
  endforeach()

  # rcc's two passes put the data straight into an object file: compiling 9 MB as C++ source
  # would take far longer than making the fonts. Uncompressed: the outlines shrink only to some
  # 80 %, which rcc would not take anyway, and its trying takes seconds.
  set(qrc ${dir}/pelmora_page_fonts.qrc)
  file(CONFIGURE OUTPUT ${qrc} CONTENT
    "<RCC>\n  <qresource prefix=\"/pelmora/fonts\">\n${entries}  </qresource>\n</RCC>\n")
  qt6_add_big_resources(objects ${qrc} OPTIONS --no-compress)
  target_sources(${target} PRIVATE ${objects})
endfunction()
