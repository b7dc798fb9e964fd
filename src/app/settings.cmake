# The settings file: key-value reader/writer, the key table, fonts and colours, the password
# hash and the protection of commands.
target_sources(vplinq_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/IniFile.h ${CMAKE_CURRENT_LIST_DIR}/IniFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SettingsFile.h ${CMAKE_CURRENT_LIST_DIR}/SettingsFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FontText.h ${CMAKE_CURRENT_LIST_DIR}/FontText.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PasswordHash.h ${CMAKE_CURRENT_LIST_DIR}/PasswordHash.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Protection.h ${CMAKE_CURRENT_LIST_DIR}/Protection.cpp
)
