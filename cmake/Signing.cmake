# Authenticode signing of the shipped module by the package step, when a
# certificate and its key are given (cache variables, or the environment
# when the release build is configured). Without them nothing is signed.
# Read before the compilers are looked at: a wrong file stops the configure
# at once.
set(SK_SIGNING_CERT "$ENV{SERIALKIV_SIGNING_CERT}" CACHE FILEPATH
    "Certificate (PEM or DER) with which the package step signs serialkiv.dll; empty: no signing")
set(SK_SIGNING_KEY "$ENV{SERIALKIV_SIGNING_KEY}" CACHE FILEPATH "Private key of SK_SIGNING_CERT (PEM or DER, unencrypted)")
include(${CMAKE_CURRENT_LIST_DIR}/SigningCheck.cmake)
if(SK_SIGNING_CERT OR SK_SIGNING_KEY)
  sk_check_signing(SK_OSSLSIGNCODE "${SK_SIGNING_CERT}" SK_SIGNING_CERT "${SK_SIGNING_KEY}" SK_SIGNING_KEY)
endif()
