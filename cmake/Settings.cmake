# Built-in URLs and secrets. They are build settings, never runtime options:
# `corvel` gets the production values below, `corvel-local` the loopback ones
# that point at corvel-devservice.
set(VANTLE_PLATFORM_DOMAIN "vantle.example" CACHE STRING "Domain of the host platform's API endpoints")
set(CORVEL_SERVICE_PRODUCTION_URL "https://devservice.us-south.vantle.example" CACHE STRING "Developer service, production (host holds us-south once)")
set(CORVEL_SERVICE_STAGING_URL "https://devservice-staging.vantle.example" CACHE STRING "Developer service, staging")
set(CORVEL_SERVICE_DEVELOPMENT_URL "https://devservice-dev.vantle.example" CACHE STRING "Developer service, development")
set(CORVEL_CF_PRODUCTION_URL "https://cf.ng.vantle.example" CACHE STRING "Cloud Foundry API, production (first 'ng' is the region label)")
set(CORVEL_CF_STAGING_URL "https://cf.stage1.ng.vantle.example" CACHE STRING "Cloud Foundry API, staging")
set(VANTLE_PLUGIN_REPO_URL "https://plugins.vantle.example" CACHE STRING "Default plugin repository of the host")
set(VANTLE_CF_COMMUNITY_REPO_URL "https://plugins.cloudfoundry.org" CACHE STRING "Cloud Foundry community plugin repository")
set(VANTLE_CLI_INFO_URL "https://clis.vantle.example/info" CACHE STRING "Host CLI information service")
set(VANTLE_IAM_CLIENT_SECRET "vt" CACHE STRING "IAM client secret of the host CLI (two characters)")
set(CORVEL_LOCAL_PORT "47080" CACHE STRING "Port of corvel-devservice that corvel-local talks to unless the environment variable CORVEL_LOCAL_PORT names another")
