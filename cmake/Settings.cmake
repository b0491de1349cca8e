# Build settings: fixed at build time and compiled into the binary.
set(BRINDLOW_SITE "https://app.example.com/" CACHE STRING "Home address of the web app (https, path \"/\")")
set(BRINDLOW_APP_DOMAIN "example.net" CACHE STRING "Company-site domain (bare host name)")
set(BRINDLOW_NEWEST_MAC "https://www.example.org/download/linux.json" CACHE STRING
    "Update manifest address (https); empty: the build looks for no updates")
set(BRINDLOW_MAC_DOWNLOAD "https://www.example.org/download/brindlow_amd64.deb" CACHE STRING
    "Installer address the update offers (https); may be empty when the manifest address is")
set(BRINDLOW_APP_ID "com.example.Brindlow" CACHE STRING "Application identifier, also the desktop-file id")
set(BRINDLOW_KEYCHAIN_SERVICE "com.example.Brindlow.identity" CACHE STRING "Keystore service name")
set(BRINDLOW_BUILD_NUMBER "" CACHE STRING "Build number: 12 decimal digits, or empty")
set(BRINDLOW_PROXY "" CACHE STRING "HTTP proxy for every request, e.g. http://127.0.0.1:PORT (demo and tests only)")
set(BRINDLOW_EXTRA_CA "" CACHE FILEPATH "PEM file of one more trusted CA (demo and tests only)")
option(BRINDLOW_MOCK_CAPTURE "Tests only: call windows get the engine's fake camera and microphone" OFF)
set(BRINDLOW_DOWNLOAD_STALL "60" CACHE STRING "Seconds a download may receive nothing before it fails (60; shorter in tests only)")

set(_host_label "[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?")
set(_host "${_host_label}(\\.${_host_label})*")
set(_https "https://${_host}(:[0-9]+)?")

function(brindlow_require name regex form)
  if(NOT "${${name}}" MATCHES "${regex}")
    message(FATAL_ERROR "${name} is \"${${name}}\", which is malformed: it must be ${form}.")
  endif()
endfunction()

brindlow_require(BRINDLOW_SITE "^${_https}/$" "an https address whose path is \"/\", e.g. https://app.example.com/")
brindlow_require(BRINDLOW_APP_DOMAIN "^${_host}$" "a bare host name without scheme, port or outer dots, e.g. example.net")
# An address's path and query: the characters an address may hold, no fragment.
set(_https_address "^${_https}/[A-Za-z0-9._~!$&'()*+,;=:@/?%-]*$")
# A package manager that updates the app is told so by an empty manifest address.
if(NOT BRINDLOW_NEWEST_MAC STREQUAL "")
  brindlow_require(BRINDLOW_NEWEST_MAC "${_https_address}" "empty or an https address, e.g. https://www.example.org/download/linux.json")
  brindlow_require(BRINDLOW_MAC_DOWNLOAD "${_https_address}" "an https address, e.g. https://www.example.org/download/brindlow_amd64.deb")
elseif(NOT BRINDLOW_MAC_DOWNLOAD STREQUAL "")
  brindlow_require(BRINDLOW_MAC_DOWNLOAD "${_https_address}" "empty or an https address")
endif()
brindlow_require(BRINDLOW_APP_ID "^[A-Za-z_][A-Za-z0-9_-]*(\\.[A-Za-z_][A-Za-z0-9_-]*)+$" "a reverse-DNS application id, e.g. com.example.Brindlow")
brindlow_require(BRINDLOW_KEYCHAIN_SERVICE "^[A-Za-z0-9._-]+$" "a service name of letters, digits, dots, hyphens and underscores")
brindlow_require(BRINDLOW_BUILD_NUMBER "^([0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9])?$" "12 decimal digits or empty")
if(NOT BRINDLOW_PROXY STREQUAL "")
  brindlow_require(BRINDLOW_PROXY "^http://${_host}:[0-9]+$" "empty or an http proxy address with a port, e.g. http://127.0.0.1:8080")
endif()
brindlow_require(BRINDLOW_DOWNLOAD_STALL "^[1-9][0-9]?[0-9]?$" "a whole number of seconds from 1 to 999 (60 in a release)")
if(NOT BRINDLOW_EXTRA_CA STREQUAL "" AND NOT EXISTS "${BRINDLOW_EXTRA_CA}")
  message(FATAL_ERROR "BRINDLOW_EXTRA_CA names \"${BRINDLOW_EXTRA_CA}\", which does not exist.")
endif()

if(BRINDLOW_MOCK_CAPTURE)
  set(BRINDLOW_MOCK_CAPTURE_VALUE true)
else()
  set(BRINDLOW_MOCK_CAPTURE_VALUE false)
endif()

configure_file(${CMAKE_SOURCE_DIR}/src/main/BuildSettings.h.in ${CMAKE_BINARY_DIR}/generated/BuildSettings.h @ONLY)
