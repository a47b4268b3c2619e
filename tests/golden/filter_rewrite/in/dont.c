/* Don't /* x */ it's */
