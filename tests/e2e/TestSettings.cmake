# Initial cache of a test build (cmake -C tests/e2e/TestSettings.cmake): the app is built for the
# stand-in web app's host names, reaches them through the stand-in's proxy and trusts its throwaway
# CA, which is made here (once per build folder) so its path can be compiled in. The proxy port is
# derived from the build folder: builds side by side do not collide, and one build keeps its port.
set(_standin_ca "${CMAKE_BINARY_DIR}/standin-ca")
execute_process(
  COMMAND /usr/bin/python3 "${CMAKE_CURRENT_LIST_DIR}/../../tools/standin/standin.py"
          --make-certs --state "${_standin_ca}"
  RESULT_VARIABLE _standin_status OUTPUT_VARIABLE _standin_ca_pem ERROR_VARIABLE _standin_error
  OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT _standin_status EQUAL 0)
  message(FATAL_ERROR "The stand-in could not make its CA: ${_standin_error}")
endif()
string(SHA1 _standin_hash "${CMAKE_BINARY_DIR}")
string(SUBSTRING "${_standin_hash}" 0 4 _standin_hash)
math(EXPR _standin_port "20000 + (0x${_standin_hash} % 8000)")

set(BRINDLOW_SITE "https://app.brindlow.test/" CACHE STRING "Home address of the web app (https, path \"/\")" FORCE)
set(BRINDLOW_APP_DOMAIN "brindlow-sites.test" CACHE STRING "Company-site domain (bare host name)" FORCE)
set(BRINDLOW_NEWEST_MAC "https://www.brindlow-maker.test/download/linux.json" CACHE STRING "Update manifest address" FORCE)
set(BRINDLOW_MAC_DOWNLOAD "https://www.brindlow-maker.test/download/brindlow_amd64.deb" CACHE STRING "Installer address" FORCE)
set(BRINDLOW_BUILD_NUMBER "202401020304" CACHE STRING "Build number: 12 decimal digits, or empty" FORCE)
set(BRINDLOW_PROXY "http://127.0.0.1:${_standin_port}" CACHE STRING
    "HTTP proxy for every request, e.g. http://127.0.0.1:PORT (demo and tests only)" FORCE)
set(BRINDLOW_EXTRA_CA "${_standin_ca_pem}" CACHE FILEPATH "PEM file of one more trusted CA (demo and tests only)" FORCE)
set(BRINDLOW_MOCK_CAPTURE ON CACHE BOOL "Tests only: call windows get the engine's fake camera and microphone" FORCE)
# A stalled download fails after 10 s instead of a minute, so its scenario need not wait a minute.
set(BRINDLOW_DOWNLOAD_STALL "10" CACHE STRING "Seconds a download may receive nothing before it fails (60; shorter in tests only)" FORCE)
