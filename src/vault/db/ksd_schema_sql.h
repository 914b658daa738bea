#pragma once
// The vault file's schema, statement by statement, run verbatim. Four tables (ksm_user
// only with per-user identity) and the two triggers that keep the legacy table ksm_data a
// mirror of the current table ksm_data_v2.

constexpr char kKsdCreateLegacyTable[] =
    "CREATE TABLE IF NOT EXISTS ksm_data ( domain varchar(25), subDomain varchar(25), key "
    "varchar(100), value TEXT, PRIMARY KEY (domain, subDomain, key) );";
constexpr char kKsdCreateCurrentTable[] =
    "CREATE TABLE IF NOT EXISTS ksm_data_v2 ( domain varchar(25), subDomain varchar(25), key "
    "varchar(100), value TEXT, PRIMARY KEY (domain, subDomain, key) );";
constexpr char kKsdCreateMetaTable[] =
    "CREATE TABLE IF NOT EXISTS ksm_meta ( key varchar(25), value TEXT, constraint pk PRIMARY "
    "KEY (key) )";
constexpr char kKsdCreateUserTable[] =
    "CREATE TABLE IF NOT EXISTS ksm_user ( key varchar(25), value TEXT, PRIMARY KEY (key) );";
constexpr char kKsdCreateMirrorTrigger[] =
    "CREATE TRIGGER Duplicate_from_DUP_to_KSM AFTER INSERT ON ksm_data_v2 BEGIN INSERT OR "
    "REPLACE INTO ksm_data values (new.domain, new.subDomain, new.key, new.value); END;";
constexpr char kKsdCreateDeleteTrigger[] =
    "CREATE TRIGGER Delete_from_KSM_for_DUP AFTER DELETE ON ksm_data_v2 BEGIN DELETE from "
    "ksm_data WHERE domain=old.domain AND subDomain=old.subDomain AND key=old.key; END;";

// The metadata rows written at creation: "INSERT OR REPLACE INTO " + row + value + "')".
constexpr char kKsdInsertOrReplace[] = "INSERT OR REPLACE INTO ";
// An upgrade keeps rows a file already has.
constexpr char kKsdInsertOrIgnore[] = "INSERT OR IGNORE INTO ";
constexpr char kKsdSchemaVersionRow[] = "ksm_meta (key,value) VALUES ('schema_version','";
constexpr char kKsdCompatibilityVersionRow[] =
    "ksm_meta (key,value) VALUES ('schema_compatibility_version','";
constexpr char kKsdSchemaVersion[] = "1";
constexpr char kKsdRowEnd[] = "')";

constexpr char kKsdCountLegacyTable[] = "select count(*) from sqlite_master where name='ksm_data'";
constexpr char kKsdCountCurrentTable[] =
    "select count(*) from sqlite_master where name='ksm_data_v2'";
constexpr char kKsdCountMetaTable[] = "select count(*) from sqlite_master where name='ksm_meta'";
constexpr char kKsdCountUserTable[] = "select count(*) from sqlite_master where name='ksm_user'";
constexpr char kKsdSelectSchemaVersion[] = "SELECT value FROM ksm_meta WHERE key='schema_version'";
constexpr char kKsdSelectCompatibilityVersion[] =
    "SELECT value FROM ksm_meta WHERE key='schema_compatibility_version'";
constexpr char kKsdSelectAllLegacy[] = "SELECT * from ksm_data ";
