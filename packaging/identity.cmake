# Fenwright's identity outside the program: its home page, the application id that
# desktops and software centres know it by, and the package's maintainer.
#
# The home page is where the pictures of scripts/screenshots are published for the
# AppStream metadata. The application id is the home page's host reversed, then
# ".Fenwright" (io.github.owner.Fenwright for https://owner.github.io/fenwright/): it
# names the desktop entry and the AppStream metadata, and the program tells the desktop
# it when it starts.
set(FENWRIGHT_HOMEPAGE "https://fenwright.example/" CACHE STRING "Fenwright's home page, ending in /")
set(FENWRIGHT_MAINTAINER "Fenwright developers <developers@fenwright.example>" CACHE STRING
    "The Debian package's maintainer")
if(NOT FENWRIGHT_HOMEPAGE MATCHES "^https://([a-z0-9.-]+)(/.*)?/$")
  message(FATAL_ERROR "FENWRIGHT_HOMEPAGE must be an https address ending in /, not ${FENWRIGHT_HOMEPAGE}")
endif()
string(REPLACE "." ";" host_parts ${CMAKE_MATCH_1})
list(REVERSE host_parts)
list(JOIN host_parts "." reversed_host)
set(FENWRIGHT_APP_ID ${reversed_host}.Fenwright)
