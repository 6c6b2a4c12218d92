#pragma once

// How much of a date a file name's prefix carries.
enum class DatePrefixGranularity { year, month, day };
