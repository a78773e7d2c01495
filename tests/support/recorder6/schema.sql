-- The part of a Recorder 6 database (NBNData on SQL Server) that Fenwright reads, for
-- PostgreSQL. Names are unquoted and so folded to lower case: the program's queries name
-- tables and columns in any letter case ("Select * From SAMPLE", "taxon_list_item.
-- taxon_version_key") and reach these. Types follow SQL Server's: keys char(16), texts
-- varchar, comments text, datetime as timestamp, tinyint as smallint, bit as boolean. A
-- char(16) key shorter than 16 characters comes back padded with spaces, as from SQL
-- Server.
-- Column order follows Recorder's tables, so that "Select *" returns rows of the same shape.

CREATE TABLE survey (
  survey_key char(16) PRIMARY KEY,
  item_name varchar(100) NOT NULL,
  description text,
  run_by char(16),
  from_vague_date_start integer,
  to_vague_date_start integer,
  survey_status_key char(16),
  survey_media_key char(16),
  survey_type_key char(16),
  entered_by char(16) NOT NULL,
  entry_date timestamp NOT NULL,
  custodian char(8)
);

CREATE TABLE survey_event (
  survey_event_key char(16) PRIMARY KEY,
  vague_date_start integer,
  vague_date_end integer,
  vague_date_type varchar(2),
  comment text,
  spatial_ref varchar(40),
  spatial_ref_system varchar(4),
  location_key char(16),
  survey_key char(16) NOT NULL,
  location_name varchar(100),
  entered_by char(16) NOT NULL,
  entry_date timestamp NOT NULL,
  custodian char(8)
);
CREATE INDEX survey_event_survey ON survey_event (survey_key);

CREATE TABLE location (
  location_key char(16) PRIMARY KEY,
  description text,
  parent_key char(16),
  spatial_ref varchar(40),
  spatial_ref_system varchar(4),
  lat double precision,
  long double precision,
  location_type_key char(16),
  file_code varchar(20),
  entered_by char(16) NOT NULL,
  entry_date timestamp NOT NULL,
  custodian char(8)
);

CREATE TABLE location_name (
  location_name_key char(16) PRIMARY KEY,
  item_name varchar(100) NOT NULL,
  preferred boolean NOT NULL DEFAULT false,
  location_key char(16) NOT NULL,
  entered_by char(16) NOT NULL,
  entry_date timestamp NOT NULL,
  custodian char(8)
);
CREATE INDEX location_name_location ON location_name (location_key);

CREATE TABLE admin_area (
  admin_area_key char(16) PRIMARY KEY,
  item_name varchar(60) NOT NULL,
  short_code varchar(10),
  parent char(16),
  admin_type_key char(16) NOT NULL,
  entered_by char(16) NOT NULL,
  entry_date timestamp NOT NULL,
  custodian char(8)
);
CREATE INDEX admin_area_type ON admin_area (admin_type_key);

CREATE TABLE location_admin_areas (
  location_admin_areas_key char(16) PRIMARY KEY,
  location_key char(16) NOT NULL,
  admin_area_key char(16) NOT NULL,
  entered_by char(16) NOT NULL,
  entry_date timestamp NOT NULL,
  custodian char(8)
);
CREATE INDEX location_admin_areas_location ON location_admin_areas (location_key);

CREATE TABLE individual (
  name_key char(16) PRIMARY KEY,
  title varchar(4),
  forename varchar(30),
  initials varchar(8),
  honorifics varchar(20),
  surname varchar(30) NOT NULL,
  comment text,
  entered_by char(16) NOT NULL,
  entry_date timestamp NOT NULL,
  custodian char(8)
);

CREATE TABLE sample_type (
  sample_type_key char(16) PRIMARY KEY,
  short_name varchar(20) NOT NULL,
  long_name varchar(100),
  description text,
  entered_by char(16) NOT NULL,
  entry_date timestamp NOT NULL,
  custodian char(8)
);

CREATE TABLE measurement_qualifier (
  measurement_qualifier_key char(16) PRIMARY KEY,
  short_name varchar(40) NOT NULL,
  long_name varchar(100),
  description text,
  measurement_type_key char(16),
  entered_by char(16) NOT NULL,
  entry_date timestamp NOT NULL,
  custodian char(8)
);

CREATE TABLE sample (
  sample_key char(16) PRIMARY KEY,
  vague_date_start integer,
  vague_date_end integer,
  vague_date_type varchar(2),
  spatial_ref varchar(40),
  spatial_ref_system varchar(4),
  lat double precision,
  long double precision,
  spatial_ref_qualifier varchar(20),
  outstanding_card smallint,
  sample_type_key char(16) NOT NULL,
  location_key char(16),
  survey_event_key char(16) NOT NULL,
  comment text,
  location_name varchar(100),
  entered_by char(16) NOT NULL,
  entry_date timestamp NOT NULL,
  custodian char(8)
);
CREATE INDEX sample_survey_event ON sample (survey_event_key);

CREATE TABLE survey_event_recorder (
  se_recorder_key char(16) PRIMARY KEY,
  name_key char(16) NOT NULL,
  survey_event_key char(16) NOT NULL,
  recorder_role_key char(16),
  entered_by char(16) NOT NULL,
  entry_date timestamp NOT NULL,
  custodian char(8)
);

CREATE TABLE sample_recorder (
  sample_key char(16) NOT NULL,
  se_recorder_key char(16) NOT NULL,
  entered_by char(16) NOT NULL,
  entry_date timestamp NOT NULL,
  custodian char(8),
  PRIMARY KEY (sample_key, se_recorder_key)
);

CREATE TABLE taxon_occurrence (
  taxon_occurrence_key char(16) PRIMARY KEY,
  comment text,
  zero_abundance boolean NOT NULL DEFAULT false,
  confidential boolean NOT NULL DEFAULT false,
  verified smallint NOT NULL DEFAULT 0,
  checked boolean NOT NULL DEFAULT false,
  checked_by char(16),
  checked_date timestamp,
  surveyors_ref varchar(30),
  provenance varchar(16),
  sample_key char(16) NOT NULL,
  substrate_key char(16),
  record_type_key char(16),
  entered_by char(16) NOT NULL,
  entry_date timestamp NOT NULL,
  changed_by char(16),
  changed_date timestamp,
  custodian char(8)
);
CREATE INDEX taxon_occurrence_sample ON taxon_occurrence (sample_key);

CREATE TABLE taxon_occurrence_data (
  taxon_occurrence_data_key char(16) PRIMARY KEY,
  taxon_occurrence_key char(16) NOT NULL,
  data varchar(20) NOT NULL,
  accuracy varchar(20),
  measurement_qualifier_key char(16) NOT NULL,
  measurement_unit_key char(16),
  entered_by char(16) NOT NULL,
  entry_date timestamp NOT NULL,
  custodian char(8)
);
CREATE INDEX taxon_occurrence_data_occurrence ON taxon_occurrence_data (taxon_occurrence_key);

CREATE TABLE taxon_determination (
  taxon_determination_key char(16) PRIMARY KEY,
  taxon_list_item_key char(16) NOT NULL,
  taxon_occurrence_key char(16) NOT NULL,
  vague_date_start integer,
  vague_date_end integer,
  vague_date_type varchar(2) NOT NULL DEFAULT 'D',
  comment text,
  preferred boolean NOT NULL DEFAULT false,
  determiner char(16) NOT NULL,
  determination_type_key char(16),
  determiner_role_key char(16),
  entered_by char(16) NOT NULL,
  entry_date timestamp NOT NULL,
  custodian char(8)
);
CREATE INDEX taxon_determination_occurrence ON taxon_determination (taxon_occurrence_key);

CREATE TABLE taxon (
  taxon_key char(16) PRIMARY KEY,
  item_name varchar(60) NOT NULL,
  authority varchar(65),
  language varchar(2) NOT NULL DEFAULT 'La',
  entered_by char(16) NOT NULL,
  entry_date timestamp NOT NULL
);

-- A list item names a taxon version (TAXON_LIST_ITEM.TAXON_VERSION_KEY), whose TAXON_KEY
-- names the taxon: the version's key differs from the taxon's.
CREATE TABLE taxon_version (
  taxon_version_key char(16) PRIMARY KEY,
  taxon_key char(16) NOT NULL,
  attribute varchar(10),
  authority varchar(40),
  entered_by char(16) NOT NULL,
  entry_date timestamp NOT NULL,
  system_supplied_data boolean NOT NULL DEFAULT true
);

CREATE TABLE taxon_list_item (
  taxon_list_item_key char(16) PRIMARY KEY,
  taxon_version_key char(16) NOT NULL,
  taxon_list_version_key char(16),
  preferred_name char(16),
  sort_code integer,
  taxon_rank_key char(16),
  entered_by char(16) NOT NULL,
  entry_date timestamp NOT NULL
);

CREATE TABLE index_taxon_name (
  taxon_list_item_key char(16) PRIMARY KEY,
  taxon_list_version_key char(16),
  actual_name varchar(100),
  actual_name_italic boolean NOT NULL DEFAULT true,
  common_name varchar(100),
  preferred_name varchar(100),
  authority varchar(100),
  sort_order varchar(36),
  recommended_taxon_list_item_key char(16),
  system_supplied_data boolean NOT NULL DEFAULT true
);
