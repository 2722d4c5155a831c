# Authenticode signing of the shipped module and the packaged tools by the
# package step, when credentials are given: a PKCS#12 file, or a certificate
# and its key (cache variables, or the environment when the release build is
# configured). A password, for the PKCS#12 file or an encrypted key, comes
# only from the environment variable SERIALKIV_SIGNING_PASSWORD when the
# package is made, never from the cache or a command line. Without
# credentials nothing is signed. Read before the compilers are looked at: a
# wrong file stops the configure at once.
set(SK_SIGNING_PKCS12 "$ENV{SERIALKIV_SIGNING_PKCS12}" CACHE FILEPATH
    "PKCS#12 file (certificate and key) with which the package step signs the binaries; empty: SK_SIGNING_CERT")
set(SK_SIGNING_CERT "$ENV{SERIALKIV_SIGNING_CERT}" CACHE FILEPATH
    "Certificate (PEM or DER) with which the package step signs the binaries; empty: no signing")
set(SK_SIGNING_KEY "$ENV{SERIALKIV_SIGNING_KEY}" CACHE FILEPATH "Private key of SK_SIGNING_CERT (PEM or DER)")
set(SK_SIGNING_TIMESTAMP_URL "$ENV{SERIALKIV_SIGNING_TIMESTAMP_URL}" CACHE STRING
    "RFC 3161 time-stamping server that countersigns each signature; empty: no time stamp")
include(${CMAKE_CURRENT_LIST_DIR}/SigningCheck.cmake)
if(SK_SIGNING_PKCS12 OR SK_SIGNING_CERT OR SK_SIGNING_KEY)
  sk_check_signing(SK_OSSLSIGNCODE "${SK_SIGNING_PKCS12}" SK_SIGNING_PKCS12
                   "${SK_SIGNING_CERT}" SK_SIGNING_CERT "${SK_SIGNING_KEY}" SK_SIGNING_KEY)
endif()
