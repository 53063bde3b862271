# embed_help_page(TARGET): builds docs/Vitrelo.htm into TARGET, behind
# platform/device/help_page.h, so that a new device folder gets the page
# without needing the sources at run time.
set(VITRELO_EMBED_TEXT_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/embed_text.cmake)

function(embed_help_page target)
  set(input ${PROJECT_SOURCE_DIR}/docs/Vitrelo.htm)
  set(output ${PROJECT_BINARY_DIR}/generated/help_page.cpp)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${input} -DOUTPUT=${output} -P ${VITRELO_EMBED_TEXT_SCRIPT}
    DEPENDS ${input} ${VITRELO_EMBED_TEXT_SCRIPT}
    COMMENT "Embedding the help page")
  target_sources(${target} PRIVATE ${output})
endfunction()
