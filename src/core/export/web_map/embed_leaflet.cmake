# Prepares Debian's Leaflet (libjs-leaflet) for embedding in the web map page: the
# minified script under Leaflet's licence comment, and the style sheet, both without
# their source-map references. Refuses a text that could end the page's <script> or
# <style> element early.
#   cmake -DLEAFLET_DIR=/usr/share/javascript/leaflet -DOUT=dir -P embed_leaflet.cmake
file(READ "${LEAFLET_DIR}/leaflet.js" full)
string(FIND "${full}" "*/" licence_end)
string(SUBSTRING "${full}" 0 ${licence_end} licence)
if(NOT licence MATCHES "^/\\* @preserve\n \\* Leaflet ")
  message(FATAL_ERROR "${LEAFLET_DIR}/leaflet.js does not begin with Leaflet's licence comment")
endif()
string(APPEND licence "*/\n")

file(READ "${LEAFLET_DIR}/leaflet.min.js" script)
string(REGEX REPLACE "\n//# sourceMappingURL=[^\n]*\n*$" "\n" script "${script}")
file(READ "${LEAFLET_DIR}/leaflet.css" style)
string(REGEX REPLACE "/\\*# sourceMappingURL=[^*]*\\*/\n*$" "" style "${style}")

foreach(part script style)
  string(TOLOWER "${${part}}" lower)
  foreach(forbidden "</script" "</style" "<!--")
    string(FIND "${lower}" "${forbidden}" at)
    if(NOT at EQUAL -1)
      message(FATAL_ERROR "Leaflet's ${part} holds \"${forbidden}\" and cannot be embedded in a page")
    endif()
  endforeach()
endforeach()

file(WRITE "${OUT}/leaflet.js" "${licence}${script}")
file(WRITE "${OUT}/leaflet.css" "${style}")
