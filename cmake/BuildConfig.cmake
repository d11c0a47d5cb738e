# The build's configuration values live in config/deepscope.json; they are compiled into a header
# so that code reads them as constants. A user file may override them at run time (src/app).
set(DS_CONFIG_FILE ${PROJECT_SOURCE_DIR}/config/deepscope.json)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${DS_CONFIG_FILE})
file(READ ${DS_CONFIG_FILE} DS_CONFIG_JSON)
string(JSON DS_PACKAGE_ID GET ${DS_CONFIG_JSON} packageId)
string(JSON DS_CONTENT_URL GET ${DS_CONFIG_JSON} contentUrl)
string(JSON DS_CA_FILE GET ${DS_CONFIG_JSON} caFile)
string(JSON DS_STORE_PAGE_URL GET ${DS_CONFIG_JSON} storePageUrl)
configure_file(${PROJECT_SOURCE_DIR}/cmake/BuildConfig.h.in ${PROJECT_BINARY_DIR}/generated/BuildConfig.h @ONLY)
add_library(ds_build_config INTERFACE)
target_include_directories(ds_build_config INTERFACE ${PROJECT_BINARY_DIR}/generated)
