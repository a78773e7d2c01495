-- A large Recorder 6 database for the benchmarks, made on the server by generate_series
-- into the tables of tests/support/recorder6/schema.sql:
--   psql -v occurrences=1000000 -f bench/recorder6_data.sql
-- One sample per five occurrences (each sample gets its occurrences from a hash, so that
-- they lie scattered as rows entered over years do), 0 to 3 data rows and one
-- determination per occurrence, a few thousand taxa with synonyms in INDEX_TAXON_NAME,
-- spatial references in every precision (and some missing or unreadable), sites in vice
-- counties, recorders. The same count always gives the same database.
--
-- The psql variable shape picks the database's shape (mixed when not given):
--   mixed      the shape above;
--   longnames  30 000 taxa with long names (subspecies, varieties, aggregates) and long
--              authorities, taken about evenly rather than a few common ones;
--   mothtrap   few samples (about 60 occurrences each, as a night's light trap gives),
--              counts of males and females, a third of the occurrences determined again
--              (some of them twice on the same date);
--   vague      determinations dated in every kind Recorder keeps (day, days, month,
--              months, season, year, years, before and after a year, century, centuries,
--              unknown), the kinds without a start stored with a Null start.
--   psql -v occurrences=1000000 -v shape=mothtrap -f bench/recorder6_data.sql
\set ON_ERROR_STOP on
\if :{?occurrences}
\else
  \set occurrences 1000000
\endif
\if :{?shape}
\else
  \set shape mixed
\endif
SET client_min_messages = warning;
SELECT :'shape' IN ('mixed', 'longnames', 'mothtrap', 'vague') AS known_shape \gset
\if :known_shape
\else
  \echo unknown shape :shape: mixed, longnames, mothtrap or vague
  \quit
\endif
SELECT greatest(:occurrences / CASE WHEN :'shape' = 'mothtrap' THEN 60 ELSE 5 END, 1) AS samples,
       CASE WHEN :'shape' = 'longnames' THEN 30000 ELSE 3000 END AS taxa,
       CASE WHEN :'shape' = 'mothtrap' THEN 3 ELSE 0 END AS redetermined,
       CASE WHEN :'shape' = 'longnames' THEN 1 ELSE 2 END AS taxon_skew \gset
SELECT 500 AS people, 5000 AS sites, 112 AS vcs, 20 AS surveys, 20000 AS events \gset

-- Indexes are built after the rows: much faster than keeping them up to date.
DROP INDEX IF EXISTS survey_event_survey, location_name_location, admin_area_type, location_admin_areas_location,
  sample_survey_event, taxon_occurrence_sample, taxon_occurrence_data_occurrence, taxon_determination_occurrence;
ALTER TABLE taxon_occurrence DROP CONSTRAINT IF EXISTS taxon_occurrence_pkey;
ALTER TABLE taxon_occurrence_data DROP CONSTRAINT IF EXISTS taxon_occurrence_data_pkey;
ALTER TABLE taxon_determination DROP CONSTRAINT IF EXISTS taxon_determination_pkey;
ALTER TABLE sample DROP CONSTRAINT IF EXISTS sample_pkey;

-- A key of Recorder's shape: a 4-letter tag and 12 digits.
CREATE FUNCTION pg_temp.k(tag text, n bigint) RETURNS char(16) LANGUAGE sql IMMUTABLE AS
  $$ SELECT (tag || lpad(n::text, 12, '0'))::char(16) $$;
-- A stable pseudo-random number in 0 .. m-1 for a seed.
CREATE FUNCTION pg_temp.r(seed bigint, m integer) RETURNS integer LANGUAGE sql IMMUTABLE AS
  $$ SELECT (abs(hashint8(seed)::bigint) % m)::integer $$;

BEGIN;

INSERT INTO individual (name_key, title, forename, initials, surname, entered_by, entry_date)
SELECT pg_temp.k('INDV', i),
       (ARRAY['Mr', 'Mrs', 'Dr', 'Ms', NULL])[1 + i % 5],
       (ARRAY['Ann', 'Brian', 'Cathy', 'David', 'Eileen', 'Frank', 'Gwen', 'Hugh', 'Isla', 'John', 'Kate', 'Liam',
              'Mary', 'Niall', 'Olive', 'Peter', 'Rose', 'Sean', 'Tess', 'William', 'Siân', 'Zoë'])[1 + pg_temp.r(i, 22)],
       NULL,
       (ARRAY['Smith', 'Jones', 'O''Brien', 'Taylor', 'Brown', 'Williams', 'Wilson', 'Johnson', 'Davies', 'Robinson',
              'Wright', 'Thompson', 'Evans', 'Walker', 'White', 'Roberts', 'Green', 'Hall', 'Wood', 'Jackson', 'Clarke',
              'D''Arcy', 'Müller', 'Fitzgerald'])[1 + pg_temp.r(i + 1000, 24)],
       'NBNSYS0000000004', timestamp '2002-03-01'
FROM generate_series(1, :people) i;

INSERT INTO survey (survey_key, item_name, run_by, entered_by, entry_date)
SELECT pg_temp.k('SURV', i),
       (ARRAY['County Moth Survey', 'Breeding Birds', 'Butterfly Transects', 'Dragonfly Atlas', 'Vascular Plants',
              'Ladybird Survey', 'Bat Roosts', 'Hoverfly Recording', 'Bryophyte Survey', 'Garden Birds'])[1 + (i - 1) % 10]
         || CASE WHEN i > 10 THEN ' ' || (1990 + i) ELSE '' END,
       pg_temp.k('INDV', 1 + pg_temp.r(i, :people)), 'NBNSYS0000000004', timestamp '2002-03-01'
FROM generate_series(1, :surveys) i;

INSERT INTO admin_area (admin_area_key, item_name, short_code, admin_type_key, entered_by, entry_date)
SELECT pg_temp.k('ADMA', i), 'Vice-county ' || i, i::text, 'NBNSYS0000000032', 'NBNSYS0000000004', timestamp '2002-03-01'
FROM generate_series(1, :vcs) i;

INSERT INTO location (location_key, spatial_ref, spatial_ref_system, file_code, entered_by, entry_date)
SELECT pg_temp.k('LOCN', i),
       (ARRAY['SU', 'SP', 'TQ', 'TL', 'SK', 'SE', 'NZ', 'NT', 'SJ', 'SO'])[1 + pg_temp.r(i, 10)]
         || lpad(pg_temp.r(i + 1, 10000)::text, 4, '0'),
       'OSGB',
       CASE WHEN i % 9 = 0 THEN NULL ELSE (ARRAY['YH', 'YHX', 'NW', 'SE', 'WM'])[1 + pg_temp.r(i + 2, 5)] END,
       'NBNSYS0000000004', timestamp '2002-03-01'
FROM generate_series(1, :sites) i;

INSERT INTO location_name (location_name_key, item_name, preferred, location_key, entered_by, entry_date)
SELECT pg_temp.k('LNAM', i),
       (ARRAY['St Mary''s Churchyard', 'Holme Fen', 'Wicken Fen', 'Old Quarry', 'Beech Hanger', 'Mill Pond',
              'Brook Meadow', 'Hawthorn Lane', 'Castle Hill', 'Saltmarsh Point', 'Ashwell Springs'])[1 + pg_temp.r(i, 11)]
         || ' ' || i,
       true, pg_temp.k('LOCN', i), 'NBNSYS0000000004', timestamp '2002-03-01'
FROM generate_series(1, :sites) i;

INSERT INTO location_admin_areas (location_admin_areas_key, location_key, admin_area_key, entered_by, entry_date)
SELECT pg_temp.k('LADM', i), pg_temp.k('LOCN', i), pg_temp.k('ADMA', 1 + pg_temp.r(i, :vcs)), 'NBNSYS0000000004',
       timestamp '2002-03-01'
FROM generate_series(1, :sites) i;

INSERT INTO sample_type (sample_type_key, short_name, long_name, entered_by, entry_date)
SELECT pg_temp.k('SMTY', i), name, name || ' record', 'NBNSYS0000000004', timestamp '2002-03-01'
FROM unnest(ARRAY['Field Observation', 'Light trap', 'Pitfall trap', 'Transect', 'Museum specimen', 'Literature'])
     WITH ORDINALITY AS t(name, i);

INSERT INTO measurement_qualifier (measurement_qualifier_key, short_name, long_name, entered_by, entry_date)
SELECT pg_temp.k('MQUA', i), name, name, 'NBNSYS0000000004', timestamp '2002-03-01'
FROM unnest(ARRAY['Adult', 'Larva', 'Pupa', 'Egg', 'Count', 'Estimate', 'Male', 'Female'])
     WITH ORDINALITY AS t(name, i);

-- Taxa: genus and epithet make plausible binomials; one in ten list items is a synonym
-- whose recommended name is another item.
CREATE TEMP TABLE genus AS
SELECT g, i FROM unnest(ARRAY['Aglais', 'Bufo', 'Carabus', 'Dytiscus', 'Erebia', 'Formica', 'Gonepteryx', 'Hesperia',
  'Ischnura', 'Lasius', 'Maniola', 'Notonecta', 'Ochlodes', 'Pieris', 'Quercus', 'Rana', 'Sympetrum', 'Triturus',
  'Urtica', 'Vanessa', 'Xanthorhoe', 'Zygaena', 'Agrostis', 'Bryum', 'Calluna', 'Dactylorhiza', 'Epilobium',
  'Festuca', 'Galium', 'Hypnum', 'Iris', 'Juncus', 'Knautia', 'Lotus', 'Mentha', 'Nymphaea', 'Orchis', 'Primula',
  'Ranunculus', 'Salix', 'Trifolium', 'Ulex', 'Veronica', 'Anax', 'Bombus', 'Coccinella', 'Daphnia', 'Eristalis',
  'Fissidens', 'Geranium', 'Hipparchia', 'Lycaena', 'Melanargia', 'Noctua', 'Orthetrum', 'Polyommatus',
  'Rhagonycha', 'Syrphus', 'Thymelicus', 'Vespula'])
  WITH ORDINALITY AS t(g, i);
CREATE TEMP TABLE epithet AS
SELECT e, i FROM unnest(ARRAY['urticae', 'bufo', 'nemoralis', 'marginalis', 'aethiops', 'rufa', 'rhamni', 'comma',
  'elegans', 'niger', 'jurtina', 'glauca', 'sylvanus', 'brassicae', 'robur', 'temporaria', 'striolatum', 'cristatus',
  'dioica', 'atalanta', 'montanata', 'filipendulae', 'capillaris', 'argenteum', 'vulgaris', 'fuchsii', 'hirsutum',
  'rubra', 'verum', 'cupressiforme', 'pseudacorus', 'effusus', 'arvensis', 'corniculatus', 'aquatica', 'alba',
  'mascula', 'veris', 'acris', 'cinerea', 'repens', 'europaeus', 'chamaedrys', 'imperator', 'terrestris',
  'septempunctata', 'pulex', 'tenax', 'taxifolius', 'robertianum', 'semele', 'phlaeas', 'galathea', 'pronuba',
  'cancellatum', 'icarus', 'fulva', 'ribesii', 'sylvestris', 'vulgaris'])
  WITH ORDINALITY AS t(e, i);

INSERT INTO taxon (taxon_key, item_name, authority, entered_by, entry_date)
SELECT pg_temp.k('TAXN', i),
       CASE WHEN :'shape' = 'longnames' THEN
         left((SELECT g FROM genus WHERE genus.i = 1 + (n.i - 1) % 60) || ' ' ||
              (SELECT e FROM epithet WHERE epithet.i = 1 + ((n.i - 1) / 60 + (n.i - 1) * 7) % 60) ||
              (ARRAY[' subsp. ', ' var. ', ' f. ', ' agg. sens. lat. ', ' ssp. '])[1 + pg_temp.r(n.i + 3, 5)] ||
              (SELECT e FROM epithet WHERE epithet.i = 1 + pg_temp.r(n.i + 4, 60)) ||
              CASE WHEN n.i > 3600 THEN ' ' || (SELECT e FROM epithet WHERE epithet.i = 1 + pg_temp.r(n.i + 5, 60))
                                        || ' ' || (n.i / 3600) ELSE '' END, 60)
       ELSE
         (SELECT g FROM genus WHERE genus.i = 1 + (n.i - 1) % 60) || ' ' ||
         (SELECT e FROM epithet WHERE epithet.i = 1 + ((n.i - 1) / 60 + (n.i - 1) * 7) % 60) ||
         CASE WHEN n.i > 3600 THEN ' var. ' || (n.i / 3600) ELSE '' END
       END,
       CASE WHEN :'shape' = 'longnames' THEN
         (ARRAY['(Linnaeus, 1758) sensu auct. brit. non (Müller, 1764)', '(Hübner, [1813]) nom. nud., sensu Bradley',
                'Hedw. ex Schwägr., emend. Düll & Meinunger', '(Fabricius, 1775) Lödl & Ørsted, 1851',
                'Dahlstr. ex Å. Nyman, comb. nov. (pro parte)'])[1 + pg_temp.r(n.i, 5)]
       ELSE (ARRAY['(Linnaeus, 1758)', 'Hedw.', 'Fabricius, 1775', 'L.', '(Müller, 1764)'])[1 + pg_temp.r(n.i, 5)]
       END,
       'NBNSYS0000000004', timestamp '2002-03-01'
FROM generate_series(1, :taxa) AS n(i);

-- A list item names a taxon version, whose key differs from its taxon's, as in Recorder.
INSERT INTO taxon_version (taxon_version_key, taxon_key, entered_by, entry_date)
SELECT pg_temp.k('TVER', i), pg_temp.k('TAXN', i), 'NBNSYS0000000004', timestamp '2002-03-01'
FROM generate_series(1, :taxa) i;

INSERT INTO taxon_list_item (taxon_list_item_key, taxon_version_key, taxon_list_version_key, preferred_name,
                             sort_code, entered_by, entry_date)
SELECT pg_temp.k('TLIT', i), pg_temp.k('TVER', i), 'NBNSYS0000000001',
       pg_temp.k('TLIT', CASE WHEN i % 10 = 0 THEN i - 1 ELSE i END), i, 'NBNSYS0000000004', timestamp '2002-03-01'
FROM generate_series(1, :taxa) i;

INSERT INTO index_taxon_name (taxon_list_item_key, taxon_list_version_key, actual_name, common_name, preferred_name,
                              authority, sort_order, recommended_taxon_list_item_key)
SELECT tli.taxon_list_item_key, 'NBNSYS0000000001', t.item_name, NULL, p.item_name, t.authority,
       lpad(tli.sort_code::text, 8, '0'), tli.preferred_name
FROM taxon_list_item tli
JOIN taxon_version tv ON tv.taxon_version_key = tli.taxon_version_key
JOIN taxon t ON t.taxon_key = tv.taxon_key
JOIN taxon_list_item ptli ON ptli.taxon_list_item_key = tli.preferred_name
JOIN taxon_version ptv ON ptv.taxon_version_key = ptli.taxon_version_key
JOIN taxon p ON p.taxon_key = ptv.taxon_key;

INSERT INTO survey_event (survey_event_key, vague_date_start, vague_date_end, vague_date_type, spatial_ref,
                          spatial_ref_system, location_key, survey_key, entered_by, entry_date)
SELECT pg_temp.k('SVEV', i), d, d, 'D', NULL, 'OSGB', pg_temp.k('LOCN', 1 + pg_temp.r(i, :sites)),
       pg_temp.k('SURV', 1 + pg_temp.r(i + 5, :surveys)), 'NBNSYS0000000004', timestamp '2002-03-01'
FROM (SELECT i, 25569 + pg_temp.r(i, 20000) AS d FROM generate_series(1, :events) i) e;

INSERT INTO survey_event_recorder (se_recorder_key, name_key, survey_event_key, entered_by, entry_date)
SELECT pg_temp.k('SERC', i), pg_temp.k('INDV', 1 + pg_temp.r(i + 9, :people)), pg_temp.k('SVEV', i),
       'NBNSYS0000000004', timestamp '2002-03-01'
FROM generate_series(1, :events) i;

-- Spatial references of every kind Recorder holds: ten, six and four figures, tetrads,
-- hectads, Irish references, and a few missing or unreadable ones.
INSERT INTO sample (sample_key, vague_date_start, vague_date_end, vague_date_type, spatial_ref, spatial_ref_system,
                    spatial_ref_qualifier, sample_type_key, location_key, survey_event_key, comment, entered_by,
                    entry_date)
SELECT pg_temp.k('SAMP', i), 25569 + pg_temp.r(i, 20000), 25569 + pg_temp.r(i, 20000), 'D',
       CASE i % 20
         WHEN 0 THEN NULL
         WHEN 1 THEN 'unknown'
         WHEN 2 THEN (ARRAY['H', 'J', 'N', 'O', 'S'])[1 + pg_temp.r(i, 5)] || ' ' || lpad(pg_temp.r(i + 1, 1000)::text, 3, '0')
                     || ' ' || lpad(pg_temp.r(i + 2, 1000)::text, 3, '0')
         WHEN 3 THEN sq || lpad(pg_temp.r(i + 1, 100)::text, 2, '0')
         WHEN 4 THEN sq || lpad(pg_temp.r(i + 1, 100)::text, 2, '0') || chr(65 + pg_temp.r(i + 2, 25))
         WHEN 5 THEN sq || ' ' || lpad(pg_temp.r(i + 1, 100000)::text, 5, '0') || ' ' || lpad(pg_temp.r(i + 2, 100000)::text, 5, '0')
         WHEN 6 THEN lower(sq) || lpad(pg_temp.r(i + 1, 10000)::text, 4, '0')
         ELSE CASE WHEN i % 2 = 0 THEN sq || ' ' || lpad(pg_temp.r(i + 1, 1000)::text, 3, '0') || ' '
                                          || lpad(pg_temp.r(i + 2, 1000)::text, 3, '0')
                   ELSE sq || lpad(pg_temp.r(i + 1, 10000)::text, 4, '0') END
       END,
       'OSGB', 'Estimated',
       pg_temp.k('SMTY', 1 + pg_temp.r(i + 3, 6)),
       CASE WHEN i % 7 = 0 THEN NULL ELSE pg_temp.k('LOCN', 1 + pg_temp.r(i + 4, :sites)) END,
       pg_temp.k('SVEV', 1 + pg_temp.r(i + 5, :events)),
       CASE WHEN i % 13 = 0 THEN 'Sample note ' || i END,
       'NBNSYS0000000004', timestamp '1995-01-01' + pg_temp.r(i + 6, 10000) * interval '1 day'
FROM (SELECT i, (ARRAY['SU', 'SP', 'TQ', 'TL', 'SK', 'SE', 'NZ', 'NT', 'SJ', 'SO', 'ST', 'SX', 'SD', 'NY'])[1 + pg_temp.r(i + 7, 14)] AS sq
      FROM generate_series(1, :samples) i) s;

INSERT INTO sample_recorder (sample_key, se_recorder_key, entered_by, entry_date)
SELECT pg_temp.k('SAMP', i), pg_temp.k('SERC', 1 + pg_temp.r(i + 5, :events)), 'NBNSYS0000000004',
       timestamp '2002-03-01'
FROM generate_series(1, :samples) i;

INSERT INTO taxon_occurrence (taxon_occurrence_key, comment, zero_abundance, confidential, verified, checked,
                              surveyors_ref, sample_key, record_type_key, entered_by, entry_date)
SELECT pg_temp.k('OCCU', i),
       CASE WHEN i % 11 = 0 THEN 'Seen on ' || (ARRAY['nettles', 'bramble', 'the wall', 'ivy flowers'])[1 + i % 4] END,
       false, i % 50 = 0, (ARRAY[0, 0, 1, 2, 2, 2])[1 + pg_temp.r(i + 8, 6)], i % 3 = 0,
       CASE WHEN i % 5 = 0 THEN 'REF/' || i END,
       pg_temp.k('SAMP', 1 + pg_temp.r(i, :samples)), 'NBNSYS0000000001', pg_temp.k('INDV', 1 + pg_temp.r(i + 9, :people)),
       timestamp '1995-01-01' + pg_temp.r(i + 10, 10000) * interval '1 day' + pg_temp.r(i, 86400) * interval '1 second'
FROM generate_series(1, :occurrences) i;

INSERT INTO taxon_occurrence_data (taxon_occurrence_data_key, taxon_occurrence_key, data, accuracy,
                                   measurement_qualifier_key, entered_by, entry_date)
SELECT pg_temp.k('DATA', i * 4 + j), pg_temp.k('OCCU', i),
       CASE pg_temp.r(i + j, 10)
         WHEN 0 THEN 'Present' WHEN 1 THEN 'c. ' || (10 * (1 + pg_temp.r(i, 20)))
         ELSE (1 + pg_temp.r(i * 3 + j, 200))::text END,
       'Exact',
       -- A moth trap's counts: males, then females (Male and Female, the last two).
       CASE WHEN :'shape' = 'mothtrap' THEN pg_temp.k('MQUA', 6 + j) ELSE pg_temp.k('MQUA', 1 + pg_temp.r(i + j * 7, 8)) END,
       'NBNSYS0000000004', timestamp '2002-03-01'
FROM generate_series(1, :occurrences) i,
     generate_series(1, CASE WHEN :'shape' = 'mothtrap' THEN 1 + pg_temp.r(i + 11, 2) ELSE pg_temp.r(i + 11, 4) END) j;

-- Common taxa are common: the squared draw favours the first items.
-- The vague shape's kinds: a start and end of the kind's extent around a day d (Null
-- where the kind has none), as Recorder stores them (days since 30/12/1899).
CREATE TEMP TABLE vague_kind (n integer PRIMARY KEY, kind varchar(2), start_of text, end_of text);
INSERT INTO vague_kind VALUES
  (0, 'D', 'd', 'd'), (1, 'DD', 'd', 'd + 9'), (2, 'O', 'month', 'month + 30'), (3, 'OO', 'month', 'month + 91'),
  (4, 'P', 'month', 'month + 91'), (5, 'Y', 'year', 'year + 364'), (6, 'YY', 'year', 'year + 1825'),
  (7, '-Y', NULL, 'year + 364'), (8, 'Y-', 'year', NULL), (9, 'C', 'century', 'century + 36524'),
  (10, 'CC', 'century', 'century + 73048'), (11, '-C', NULL, 'century + 36524'), (12, 'C-', 'century', NULL),
  (13, 'U', NULL, NULL), (14, 'M', NULL, NULL);
CREATE FUNCTION pg_temp.vague(kind_n integer, d integer, is_start boolean) RETURNS integer LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN (CASE WHEN is_start THEN v.start_of ELSE v.end_of END) IS NULL THEN NULL
              ELSE CASE split_part(CASE WHEN is_start THEN v.start_of ELSE v.end_of END, ' ', 1)
                     WHEN 'd' THEN d
                     WHEN 'month' THEN d - extract(day FROM date '1899-12-30' + d)::integer + 1
                     WHEN 'year' THEN (date_trunc('year', date '1899-12-30' + d)::date - date '1899-12-30')
                     ELSE (make_date(1801 + 100 * ((extract(year FROM date '1899-12-30' + d)::integer - 1801) / 100), 1, 1)
                           - date '1899-12-30') END
                   + coalesce(nullif(split_part(CASE WHEN is_start THEN v.start_of ELSE v.end_of END, ' + ', 2), '')::integer, 0)
         END
  FROM vague_kind v WHERE v.n = kind_n $$;

-- Common taxa are common: the squared draw favours the first items (the long names'
-- draw is even). The moth trap's occurrences determined again have a later
-- determination as the preferred one, some on the same date as the first.
INSERT INTO taxon_determination (taxon_determination_key, taxon_list_item_key, taxon_occurrence_key, vague_date_start,
                                 vague_date_end, vague_date_type, preferred, determiner, entered_by, entry_date)
SELECT pg_temp.k('DETM', CASE WHEN :redetermined > 0 THEN i * 4 + j ELSE i END),
       pg_temp.k('TLIT', 1 + floor(:taxa * power(pg_temp.r(i + 11 + j, 1000000) / 1000000.0, :taxon_skew))::integer),
       pg_temp.k('OCCU', i),
       CASE WHEN :'shape' = 'vague' THEN pg_temp.vague(kind, d, true) ELSE d END,
       CASE WHEN :'shape' = 'vague' THEN pg_temp.vague(kind, d, false) ELSE d END,
       CASE WHEN :'shape' = 'vague' THEN (SELECT v.kind FROM vague_kind v WHERE v.n = o.kind) ELSE 'D' END,
       j = redeterminations, pg_temp.k('INDV', 1 + pg_temp.r(i + 12 + j, :people)), 'NBNSYS0000000004',
       timestamp '2002-03-01'
FROM (SELECT i, 25569 + pg_temp.r(i + 14, 20000) + CASE WHEN j > 1 AND pg_temp.r(i, 2) = 0 THEN 30 * j ELSE 0 END AS d,
             pg_temp.r(i + 15, 15) AS kind, j,
             CASE WHEN :redetermined > 0 AND pg_temp.r(i + 16, :redetermined) = 0 THEN 1 + pg_temp.r(i + 17, 2) ELSE 1 END
               AS redeterminations
      FROM generate_series(1, :occurrences) i,
           generate_series(1, CASE WHEN :redetermined > 0 AND pg_temp.r(i + 16, :redetermined) = 0
                                   THEN 1 + pg_temp.r(i + 17, 2) ELSE 1 END) j) o;

COMMIT;

ALTER TABLE sample ADD PRIMARY KEY (sample_key);
ALTER TABLE taxon_occurrence ADD PRIMARY KEY (taxon_occurrence_key);
ALTER TABLE taxon_occurrence_data ADD PRIMARY KEY (taxon_occurrence_data_key);
ALTER TABLE taxon_determination ADD PRIMARY KEY (taxon_determination_key);
CREATE INDEX survey_event_survey ON survey_event (survey_key);
CREATE INDEX location_name_location ON location_name (location_key);
CREATE INDEX admin_area_type ON admin_area (admin_type_key);
CREATE INDEX location_admin_areas_location ON location_admin_areas (location_key);
CREATE INDEX sample_survey_event ON sample (survey_event_key);
CREATE INDEX taxon_occurrence_sample ON taxon_occurrence (sample_key);
CREATE INDEX taxon_occurrence_data_occurrence ON taxon_occurrence_data (taxon_occurrence_key);
CREATE INDEX taxon_determination_occurrence ON taxon_determination (taxon_occurrence_key);
VACUUM (ANALYZE) survey, survey_event, location, location_name, admin_area, location_admin_areas, individual,
  sample_type, measurement_qualifier, sample, survey_event_recorder, sample_recorder, taxon_occurrence,
  taxon_occurrence_data, taxon_determination, taxon, taxon_list_item, index_taxon_name;
