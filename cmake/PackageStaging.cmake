# Run by CPack between staging and packing (CPACK_PRE_BUILD_SCRIPTS). The Linkarbor component
# also installs the demo program, for those who install it with cmake; the development
# package holds only what a project builds against, so the demo stays out of it.
set(linkarbor_stage "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/Linkarbor")
file(REMOVE "${linkarbor_stage}/usr/bin/linkarbor-demo")
file(GLOB left "${linkarbor_stage}/usr/bin/*")
if(NOT left)
  file(REMOVE_RECURSE "${linkarbor_stage}/usr/bin")
endif()
