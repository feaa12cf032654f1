# MELVORA_SANITIZE: a comma-separated list handed to -fsanitize (for example "address,undefined"),
# applied to every target so that the tests run the code exactly as it is built.
set(MELVORA_SANITIZE "" CACHE STRING "Sanitizers for every target, as given to -fsanitize")

if(MELVORA_SANITIZE)
  add_compile_options(-fsanitize=${MELVORA_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${MELVORA_SANITIZE})
endif()
