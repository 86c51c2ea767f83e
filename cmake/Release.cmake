# What a release says about the program beyond its bytes: who publishes it, where it lives and where
# its zip can be downloaded. scripts/release reads them from release-settings.json in the build
# folder, so that the version and these settings come from one place. None of them reaches
# Orbelin.exe: changing one changes no byte of the program.
set(ORBELIN_PUBLISHER "The Orbelin developers" CACHE STRING "Who publishes the release")
set(ORBELIN_PACKAGE_IDENTIFIER "Orbelin.Orbelin" CACHE STRING
    "The package manager's identifier for the program: Publisher.Name")
set(ORBELIN_HOMEPAGE "${PROJECT_HOMEPAGE_URL}" CACHE STRING
    "The project's address, in the signature and the manifests")
# {version} and {zip} are filled in by scripts/release: the version (X.Y.Z) and the zip's name.
set(ORBELIN_DOWNLOAD_URL "${PROJECT_HOMEPAGE_URL}/releases/download/v{version}/{zip}" CACHE STRING
    "Where a release's zip is downloaded from: a template with {version} and {zip}")

foreach(_setting ORBELIN_PUBLISHER ORBELIN_PACKAGE_IDENTIFIER ORBELIN_HOMEPAGE ORBELIN_DOWNLOAD_URL
                 PROJECT_DESCRIPTION)
  if("${${_setting}}" MATCHES "[\"\\\\]" OR "${${_setting}}" STREQUAL "")
    message(FATAL_ERROR "${_setting} must be set and hold no quote or backslash")
  endif()
endforeach()
foreach(_setting ORBELIN_HOMEPAGE ORBELIN_DOWNLOAD_URL)
  if(NOT "${${_setting}}" MATCHES "^https://")
    message(FATAL_ERROR "${_setting} must be an https:// address")
  endif()
endforeach()

# The zip's name, without .zip; its entries stand in a folder of the same name.
set(ORBELIN_ZIP_STEM "${PROJECT_NAME}-${PROJECT_VERSION}-win64")

file(CONFIGURE OUTPUT "${CMAKE_BINARY_DIR}/release-settings.json" @ONLY CONTENT [[{
  "name": "@PROJECT_NAME@",
  "version": "@PROJECT_VERSION@",
  "description": "@PROJECT_DESCRIPTION@",
  "publisher": "@ORBELIN_PUBLISHER@",
  "identifier": "@ORBELIN_PACKAGE_IDENTIFIER@",
  "homepage": "@ORBELIN_HOMEPAGE@",
  "download_url": "@ORBELIN_DOWNLOAD_URL@",
  "zip_stem": "@ORBELIN_ZIP_STEM@"
}
]])
