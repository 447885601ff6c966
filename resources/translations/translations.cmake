# Interface translations: <lang>.ts for application/, toolkit_<lang>.ts for ks_toolkit/, built
# into .qm files under ":/translations/". `translations_update` refreshes the .ts files from the
# sources (tools/update_translations.sh).
find_package(Qt5LinguistTools REQUIRED)
set(HALVARO_TS_FILES)
foreach(lang de fr it es)
  list(APPEND HALVARO_TS_FILES
    ${CMAKE_CURRENT_LIST_DIR}/${lang}.ts ${CMAKE_CURRENT_LIST_DIR}/toolkit_${lang}.ts)
endforeach()
set_source_files_properties(${HALVARO_TS_FILES} PROPERTIES OUTPUT_LOCATION ${CMAKE_CURRENT_BINARY_DIR}/translations)
qt5_add_translation(HALVARO_QM_FILES ${HALVARO_TS_FILES})
set(qrc_entries "")
foreach(qm IN LISTS HALVARO_QM_FILES)
  get_filename_component(qm_name ${qm} NAME)
  string(APPEND qrc_entries "    <file alias=\"${qm_name}\">${qm}</file>\n")
endforeach()
file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/translations.qrc
  CONTENT "<RCC>\n  <qresource prefix=\"/translations\">\n${qrc_entries}  </qresource>\n</RCC>\n")
list(APPEND HALVARO_GENERATED_QRC ${CMAKE_CURRENT_BINARY_DIR}/translations.qrc)

get_target_property(lupdate_path Qt5::lupdate IMPORTED_LOCATION)
add_custom_target(translations_update
  COMMAND ${CMAKE_COMMAND} -E env LUPDATE=${lupdate_path} ${PROJECT_SOURCE_DIR}/tools/update_translations.sh
  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
  COMMENT "Updating resources/translations from the sources"
  VERBATIM)
